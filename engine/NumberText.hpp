#pragma once
// Locale-proof number reading and writing for the engine document: numbers are
// always read and written with a point as decimal mark, whatever the process locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace rotanova {

// Reads one real the way stream extraction does in the classic "C" locale. Empty
// text, "-", nothing readable, or an infinite or NaN result give `fallback`.
double readNumber(std::string_view text, double fallback);

// "%.17g" with a point as decimal mark; exactly -1 is written "-".
std::string formatReal(double x);

// The shortest text that reads back as the same real (the form the editor page writes);
// exactly -1 is written "-".
std::string formatShortestReal(double x);

// readNumber, truncated toward zero and clamped into lo .. hi.
int32_t readInteger(std::string_view text, int32_t fallback, int32_t lo, int32_t hi);

} // namespace rotanova
