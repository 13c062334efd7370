#pragma once
// The melody generator: in melody view the engine plays a Euclidean
// rhythm of `pulses` notes over `steps` steps whose notes are picked from the pool
// by the melody's own seed. Deterministic: it never touches the engine's random
// state, so a cycle's notes depend on the settings and the cycle number alone.
// The page implements the same rules (`melodyNotes`); keep both bit-exact.

#include "EngineState.hpp"

#include <cstdint>

namespace rotanova {

struct StepEvent;

constexpr int kMaxMelodySteps = 128;

// One cycle's melody, refilled for every step on the audio thread.
struct MelodyCycle {
    int64_t cycle = -1;
    uint32_t seed = 0;
    int32_t count = 0;
    int16_t notes[kMaxMelodySteps] = {};
    uint8_t velocities[kMaxMelodySteps] = {};
    double lengths[kMaxMelodySteps] = {};
};

// Picks n notes (n at most 128) from the pool into `out`, with the generator
// starting at `seed`.
void melodyNotes(const MelodySettings& melody, uint32_t seed, int n, int16_t* out) noexcept;

// Fills `record` for cycle `cycle` of the melody.
void generateMelodyCycle(const EngineState& state, int64_t cycle, MelodyCycle& record) noexcept;

// The melody branch of generateStep: writes 0 or 1 event for step `step`.
int generateMelodyStep(const EngineState& state, int64_t step, MelodyCycle& record, StepEvent* events) noexcept;

// The melody's cycle length in steps as the Playhead counts it (1 when below 2).
int32_t melodyCycleLength(const EngineState& state) noexcept;

} // namespace rotanova
