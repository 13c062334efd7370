#pragma once
// The step generator: for one step of the host's timeline, the notes
// that start within it. Pure functions over the state and the caller's random
// state; no allocation, no memory between calls.

#include "EngineState.hpp"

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

// 16 rings × 3 neighbours × 4 sub-hits: the most one step can produce.
constexpr int kMaxStepEvents = 192;

// Steps per beat by integer division (stepsPerBar / 4).
inline int32_t stepsPerBeat(const EngineState& state) noexcept { return state.stepsPerBar / 4; }

// Length of the rings' cycle in steps, at least 1.
int32_t cycleLength(const EngineState& state) noexcept;

// The length of the cycle the Playhead counts in (melody or rings), at least 1. It
// depends on the state alone, so the run loop works it out when the state changes.
int32_t playheadCycleLength(const EngineState& state) noexcept;

// The step's position in the cycle the Playhead reports (melody or rings).
int32_t playheadStep(const EngineState& state, int64_t step) noexcept;

// Whether ring `ring` has a hit at position `position` of the cycle.
bool ringHitAt(const EngineState& state, int ring, int64_t position) noexcept;

// The velocity of one sub-hit of `ring` at cycle position `position`, drawing
// from `randomState` for the velocity range and then the accent range.
int32_t hitVelocity(const Ring& ring, int64_t position, uint32_t& randomState) noexcept;

// Writes the events that start within step `step` into `events` (room for
// kMaxStepEvents) and returns their number. `melody` is scratch for melody view.
int generateStep(const EngineState& state, int64_t step, uint32_t& randomState, MelodyCycle& melody,
                 StepEvent* events) noexcept;

} // namespace rotanova
