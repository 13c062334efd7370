#pragma once
// Busy engine settings for the stress tests, each derived whole from one generation
// number g, so a state can be checked for having been torn between two documents:
// every field below is a function of g, and g itself travels as the melody seed.
//
// The fields the stress writer also moves through parameters (ring hits, rotation,
// velocity and mute, swing) are left out of the check. What plays can be checked
// too: ring r of generation g plays note 8 × (g mod 15) + r on channel 1 + (g mod 15),
// so every ring note satisfies note / 8 == channel - 1 and stays below 120.

#include "EngineState.hpp"

#include <cstdint>

namespace rotanova::test {

constexpr int kStressRings = 8;
constexpr uint8_t kFirstWindowNote = 120; // window notes use 120 .. 127, ring notes stay below

inline int32_t stressKey(uint32_t g) { return static_cast<int32_t>(g % 15); }

inline void fillStressState(uint32_t g, EngineState& s)
{
    s = EngineState{};
    const int32_t key = stressKey(g);
    s.drum = 1;
    s.channel = 1 + key;
    s.stepsPerBar = 16 * (1 + static_cast<int32_t>(g % 4));
    s.patternSteps = 16 + static_cast<int32_t>(g % 100);
    s.lengths.banks = 1 + static_cast<int32_t>(g % 8);
    s.lengths.count = static_cast<int32_t>(g % 17);
    for (int i = 0; i < s.lengths.count; ++i)
        s.lengths.seq[i] = static_cast<int16_t>((g * 3 + i) % 65);
    s.ringCount = kStressRings;
    for (int r = 0; r < kStressRings; ++r) {
        Ring& ring = s.rings[r];
        ring.note = 8 * key + r;
        ring.steps = 8 + static_cast<int32_t>((g + 7 * r) % 57);
        ring.hits = ring.steps / 2 + static_cast<int32_t>((g + r) % (ring.steps / 2 + 1));
        ring.rotation = static_cast<int32_t>((g + r) % ring.steps);
        ring.accent = 0.0;
        ring.ratchet = 1 + static_cast<int32_t>((g + r) % 4);
        ring.humanize = 0.05 * static_cast<double>(r % 3);
        ring.nudge = r % 2 == 0 ? 0.0 : -0.25;
        ring.length = 1 + static_cast<int32_t>(g % 3);
    }
    s.melody.present = 1;
    s.melody.seed = g;
}

// The first field of `s` that does not belong to the generation in its seed, or
// null when the state is whole.
inline const char* stressTear(const EngineState& s)
{
    const uint32_t g = s.melody.seed;
    EngineState expected;
    fillStressState(g, expected);
    if (s.melody.present != 1)
        return "melody.present";
    if (s.channel != expected.channel)
        return "channel";
    if (s.stepsPerBar != expected.stepsPerBar)
        return "stepsPerBar";
    if (s.patternSteps != expected.patternSteps)
        return "patternSteps";
    if (s.lengths.banks != expected.lengths.banks)
        return "lengths.banks";
    if (s.lengths.count != expected.lengths.count)
        return "lengths.count";
    for (int i = 0; i < expected.lengths.count; ++i)
        if (s.lengths.seq[i] != expected.lengths.seq[i])
            return "lengths.seq";
    if (s.ringCount != expected.ringCount)
        return "ringCount";
    for (int r = 0; r < kStressRings; ++r) {
        const Ring& a = s.rings[r];
        const Ring& b = expected.rings[r];
        if (a.note != b.note)
            return "ring.note";
        if (a.steps != b.steps)
            return "ring.steps";
        if (a.ratchet != b.ratchet)
            return "ring.ratchet";
        if (a.humanize != b.humanize)
            return "ring.humanize";
        if (a.nudge != b.nudge)
            return "ring.nudge";
        if (a.length != b.length)
            return "ring.length";
        if (a.hits < 0 || a.hits > a.steps)
            return "ring.hits out of 0..steps";
        if (a.rotation < 0 || a.rotation >= a.steps)
            return "ring.rotation out of 0..steps-1";
    }
    return nullptr;
}

} // namespace rotanova::test
