#pragma once
// A property a fuzz target asserts: on failure it names the property and aborts, so
// libFuzzer keeps the input as a crash and the replay test fails.

#include <cstdio>
#include <cstdlib>

namespace rotanova::fuzz {

inline void check(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property failed: %s\n", property);
    std::abort();
}

} // namespace rotanova::fuzz
