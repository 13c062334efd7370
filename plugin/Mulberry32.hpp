#pragma once
// mulberry32, the engine's one random generator: every random choice of
// the step generator is one draw from the instance's state, and the melody
// generator runs draws on states of its own. The page uses the same generator for
// its melodies, so the arithmetic below must stay bit-exact.

#include <cstdint>

namespace rotanova {

constexpr uint32_t kMulberry32Increment = 0x6D2B79F5u;

// Advances `state` and returns a real in [0, 1).
inline double mulberry32Draw(uint32_t& state) noexcept
{
    state += kMulberry32Increment;
    uint32_t t = state;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

} // namespace rotanova
