#pragma once
// Small fixtures shared by the real-time engine tests: hand-made states, the
// events of one step, and runs of the engine's run callback collected as lists.

#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "MelodyGenerator.hpp"
#include "Mulberry32.hpp"
#include "NoteScheduler.hpp"
#include "RotanovaEngine.hpp"
#include "StepGenerator.hpp"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace rotanova::test {

inline Ring makeRing(int note, int hits, int steps, int rotation = 0)
{
    Ring ring;
    ring.note = note;
    ring.hits = hits;
    ring.steps = steps;
    ring.rotation = rotation;
    return ring;
}

// A state with the given rings and otherwise the record defaults (16 steps per bar,
// drum rings, channel 1).
inline std::unique_ptr<EngineState> makeState(std::initializer_list<Ring> rings)
{
    auto state = std::make_unique<EngineState>();
    for (const Ring& ring : rings)
        state->rings[state->ringCount++] = ring;
    return state;
}

inline std::vector<StepEvent> stepEvents(const EngineState& state, int64_t step, uint32_t& randomState)
{
    StepEvent events[kMaxStepEvents];
    MelodyCycle melody;
    const int count = generateStep(state, step, randomState, melody, events);
    return std::vector<StepEvent>(events, events + count);
}

inline std::vector<StepEvent> stepEvents(const EngineState& state, int64_t step)
{
    uint32_t randomState = 12345;
    return stepEvents(state, step, randomState);
}

// Cycle positions 0 .. count - 1 at which ringHitAt says the ring hits.
inline std::vector<int> hitPositions(const EngineState& state, int ring, int count)
{
    std::vector<int> positions;
    for (int p = 0; p < count; ++p)
        if (ringHitAt(state, ring, p))
            positions.push_back(p);
    return positions;
}

// Output events of the scheduler, as plain values for comparisons.
struct Midi {
    uint32_t frame;
    int status;
    int data1;
    int data2;
    bool operator==(const Midi& o) const
    {
        return frame == o.frame && status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Midi& m)
{
    return out << "{frame " << m.frame << ", " << m.status << " " << m.data1 << " " << m.data2 << "}";
}

inline std::vector<Midi> toMidi(const OutputEvent* events, uint32_t count)
{
    std::vector<Midi> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(Midi{events[i].frame, events[i].status, events[i].data1, events[i].data2});
    return out;
}

// An incoming MIDI event in the shape the run callback takes (any type with `frame`).
struct Incoming {
    uint32_t frame;
    uint8_t bytes[3];
};

// One event the run callback wrote: incoming ones are marked.
struct Written {
    bool incoming;
    Midi midi;
};

// Runs one block of `engine` and returns what it wrote, in order.
inline std::vector<Written> runBlock(RotanovaEngine& engine, const HostTime& time, uint32_t frames,
                                     const std::vector<Incoming>& incoming = {}, double sampleRate = 48000.0)
{
    std::vector<Written> written;
    engine.run(
        time, sampleRate, frames, incoming.data(), static_cast<uint32_t>(incoming.size()),
        [&](const Incoming& in) {
            written.push_back(Written{true, Midi{in.frame, in.bytes[0], in.bytes[1], in.bytes[2]}});
        },
        [&](const OutputEvent& e) {
            written.push_back(Written{false, Midi{e.frame, e.status, e.data1, e.data2}});
        });
    return written;
}

// A host time position at `beat` quarter notes with a valid bar-beat-tick part in 4/4.
inline HostTime hostAt(double beat, bool playing = true, double tempo = 120.0)
{
    HostTime time;
    time.playing = playing;
    time.bbtValid = true;
    const double whole = std::floor(beat);
    const auto index = static_cast<int64_t>(whole);
    time.bar = static_cast<int32_t>(index / 4 + 1);
    time.beat = static_cast<int32_t>(index % 4 + 1);
    time.tick = (beat - whole) * 1920.0;
    time.beatsPerBar = 4;
    time.beatType = 4;
    time.ticksPerBeat = 1920.0;
    time.beatsPerMinute = tempo;
    time.frame = static_cast<uint64_t>(beat * 24000.0);
    return time;
}

inline HostTime hostStopped()
{
    HostTime time;
    time.playing = false;
    return time;
}

// Hands `state` to `engine` the way a host does (the base64 "engine" state); the
// next block takes it over.
inline void setEngineState(RotanovaEngine& engine, const EngineState& state)
{
    engine.setState("engine", base64Encode(writeEngineDocument(state)).c_str());
}

} // namespace rotanova::test
