#pragma once
// The step generator: for one step of the host's timeline, the notes
// that start within it. Pure functions over the state and the caller's random
// state; no allocation, no memory between calls.

#include "EngineState.hpp"
#include "RingRate.hpp"
#include "EuclideanRhythm.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rotanova {

struct MelodyCycle;

// One note that starts within a step; offset and length are in steps. A ring's
// own channel (0: the song's) comes with it, and for a ring that plays a
// controller, its number (the velocity is the value) and the value sent when the
// hit ends (-1: none).
struct StepEvent {
    int32_t note = 0;
    int32_t velocity = 0;
    double offset = 0.0;
    double length = 0.0;
    int32_t channel = 0;
    int32_t controller = -1;
    int32_t rest = -1;
};

// 16 rings × the ring steps one song step can touch (at the fastest rate) × 4 sub-hits:
// the most one step can produce.
constexpr int kMaxStepEvents = kMaxRings * kMaxRingStepsPerSongStep * 4;

// Steps per beat by integer division (stepsPerBar / 4).
inline int32_t stepsPerBeat(const EngineState& state) noexcept { return state.stepsPerBar / 4; }

// Length of the rings' cycle in steps, at least 1.
int32_t cycleLength(const EngineState& state) noexcept;

// The length of the cycle the Playhead counts in (melody or rings), at least 1. It
// depends on the state alone, so the run loop works it out when the state changes.
int32_t playheadCycleLength(const EngineState& state) noexcept;

// The step's position in the cycle the Playhead reports (melody or rings).
int32_t playheadStep(const EngineState& state, int64_t step) noexcept;

// How many ring steps ring `ring` plays in each cycle of `cycle` song steps: those that
// start before the cycle ends.
int64_t ringStepsPerCycle(const Ring& ring, int64_t cycle) noexcept;

// Where a ring is in its length sequence at a position of the cycle: the length it plays there
// (its own steps when no sequence applies; a negative entry's, where it plays nothing; 0 for no
// ring) and the position's index within that length, counted from where the length began.
struct RingLength {
    int64_t length = 0;
    int64_t index = 0;
};

// Where ring `ring` is in its length sequence at position `position` of the cycle, counted in
// its own steps; ringHitAt plays by it.
RingLength ringLengthAt(const EngineState& state, int ring, int64_t position) noexcept;

// Whether ring `ring` has a hit at position `position` of the cycle, counted in its own steps.
bool ringHitAt(const EngineState& state, int ring, int64_t position) noexcept;

// The velocity of one sub-hit of `ring` at cycle position `position`, with `draw()`
// giving reals in [0, 1): one for the velocity range, then one for the accent range.
// The engine draws from its random state (hitVelocity); the page from its own source.
template <class Draw> int32_t hitVelocityDrawn(const Ring& ring, int64_t position, Draw&& draw) noexcept
{
    double v = ring.velocity;
    if (ring.velocityTo != kAbsent)
        v = std::min(ring.velocity, ring.velocityTo) + std::fabs(ring.velocityTo - ring.velocity) * draw();
    double factor = 1.0;
    if (positiveModulo(position, 4) != 0) {
        double a = ring.accent;
        if (ring.accentTo != kAbsent)
            a = std::min(ring.accent, ring.accentTo) + std::fabs(ring.accentTo - ring.accent) * draw();
        factor = 1.0 - a;
    }
    const double rounded = std::floor(v * 127.0 * factor + 0.5);
    if (!(rounded >= 1.0))
        return 1;
    return rounded > 127.0 ? 127 : static_cast<int32_t>(rounded);
}

// hitVelocity drawing from `randomState`.
int32_t hitVelocity(const Ring& ring, int64_t position, uint32_t& randomState) noexcept;

// Writes the events that start within step `step` into `events` (room for
// kMaxStepEvents) and returns their number. `melody` is scratch for melody view.
int generateStep(const EngineState& state, int64_t step, uint32_t& randomState, MelodyCycle& melody,
                 StepEvent* events) noexcept;

} // namespace rotanova
