#pragma once
// Which notes a list of MIDI events leaves sounding, and the note-offs that a
// stopping transport owes them.

#include "MidiEventLine.hpp"

#include <set>
#include <utility>
#include <vector>

namespace rotanova::hosts {

// (channel 0-15, key) of every note switched on and not yet off, in channel
// and key order, the order in which the plug-in releases them.
std::set<std::pair<int, int>> soundingNotes(const std::vector<MidiEventLine>& events);

// A note-off with velocity 0 at `frame` for each of them.
std::vector<MidiEventLine> releasesAt(const std::set<std::pair<int, int>>& sounding, int64_t frame);

} // namespace rotanova::hosts
