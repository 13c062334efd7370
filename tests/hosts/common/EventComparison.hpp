#pragma once
// Compares what a host recorded with what rotanova-render wrote for the same
// document, and says in one message where they part.

#include "MidiEventLine.hpp"

#include <string>
#include <vector>

namespace rotanova::hosts {

// Empty when both lists are equal, event for event and in order. Otherwise a
// message that names `what`, both counts and the first event that differs,
// with the events around it. Frames may differ by up to `frameTolerance`.
std::string compareEvents(const std::string& what, const std::vector<MidiEventLine>& expected,
                          const std::vector<MidiEventLine>& actual, int64_t frameTolerance = 0);

// The events with frames in [from, to), moved so that `from` becomes frame 0.
std::vector<MidiEventLine> eventsBetween(const std::vector<MidiEventLine>& events, int64_t from, int64_t to);

} // namespace rotanova::hosts
