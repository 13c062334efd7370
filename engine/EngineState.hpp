#pragma once
// The complete generator setting as one plain, fixed-size value. It holds no
// pointers and no heap storage, so the audio thread can own a copy and copies can
// be handed between threads by plain assignment.

#include <cstdint>
#include <type_traits>

namespace rotanova {

constexpr int kMaxRings = 16;
constexpr int kMaxLengthEntries = 128;
constexpr int kMaxPlayed = 64;
constexpr int kMaxPoolNotes = 128;
constexpr int kBankBeats = 16;
constexpr int kMaxBanks = 8;

enum class EngineView : uint8_t { rings = 0, melody = 1 };

enum class MelodyMotion : int32_t { random = 0, walk = 1, up = 2, down = 3, chord = 4 };

// A real of exactly -1 stands for an absent value (velocityTo, accentTo).
constexpr double kAbsent = -1.0;

struct LengthSequence {
    int32_t banks = 1;
    int32_t count = 0;
    int16_t seq[kMaxLengthEntries] = {};
};

struct Ring {
    int32_t note = 36;
    int32_t hits = 0;
    int32_t steps = 16;
    int32_t rotation = 0;
    double velocity = 1.0;
    double velocityTo = kAbsent;
    double accent = 0.2;
    double accentTo = kAbsent;
    double chance = 1.0;
    int32_t ratchet = 1;
    double humanize = 0.0;
    double nudge = 0.0;
    int32_t length = 1;
    double octave = 0.0;
    uint8_t muted = 0;
    uint8_t soloed = 0;
    uint8_t manual = 0;
    uint8_t fromPattern = 0;
    LengthSequence lengths;
    int32_t playedCount = 0;
    uint8_t played[kMaxPlayed] = {};
    // Where the ring plays: 0 on the song's channel, 1 to 16 on its own; a controller
    // number 0 to 119 in place of notes (-1: notes), with the value sent when each
    // hit ends (-1: none).
    int32_t channel = 0;
    int32_t cc = -1;
    int32_t ccRest = -1;
    // Ring steps per song step, one of the fractions in RingRate.hpp.
    double rate = 1.0;
};

struct MelodySettings {
    uint8_t present = 0;
    int32_t steps = 16;
    int32_t pulses = 5;
    int32_t rotation = 0;
    int32_t noteSteps = 1;
    MelodyMotion motion = MelodyMotion::walk;
    uint32_t seed = 1;
    uint8_t evolve = 0;
    int32_t poolCount = 0;
    int16_t pool[kMaxPoolNotes] = {};
};

struct EngineState {
    EngineView view = EngineView::rings;
    uint8_t drum = 1;
    int32_t channel = 1;
    // What notes played into the plug-in do: shift the melodic rings and the melody to the
    // last key played (relative to 60), and restart the song cycle. While both are 0 the notes
    // pass through like all other incoming MIDI.
    uint8_t inputTranspose = 0;
    uint8_t inputRestart = 0;
    double swing = 0.0;
    int32_t stepsPerBar = 16;
    int32_t patternSteps = 16;
    int32_t minSteps = 0;
    LengthSequence lengths;
    int32_t ringCount = 0;
    Ring rings[kMaxRings];
    MelodySettings melody;
};

static_assert(std::is_trivially_copyable<LengthSequence>::value, "LengthSequence must copy as plain bytes");
static_assert(std::is_trivially_copyable<Ring>::value, "Ring must copy as plain bytes");
static_assert(std::is_trivially_copyable<MelodySettings>::value, "MelodySettings must copy as plain bytes");
static_assert(std::is_trivially_copyable<EngineState>::value, "EngineState must copy as plain bytes");
static_assert(std::is_standard_layout<EngineState>::value, "EngineState must hold no hidden parts");

} // namespace rotanova
