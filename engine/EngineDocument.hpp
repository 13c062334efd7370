#pragma once
// The engine document: the text form of EngineState. The reader is lenient (only a
// wrong header rejects a document); the writer is exact.

#include "EngineState.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace rotanova {

// Returns false and leaves `out` untouched when the first line does not begin
// with "rotanova 1"; otherwise replaces `out` whole with the state read.
bool parseEngineDocument(std::string_view text, EngineState& out);

std::string writeEngineDocument(const EngineState& state);

// One ring's line, without its line feed, with every real formed by `formReal`.
std::string ringLine(const Ring& ring, std::string (*formReal)(double));

} // namespace rotanova
