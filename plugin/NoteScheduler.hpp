#pragma once
// The note scheduler: generates each step just before it begins, keeps
// the resulting note-ons and note-offs in a pending list timed in beats, sends
// those that fall due in a block at their frames, and tracks which note sounds on
// each key so a key is cut before it starts again, a note-off never stops a newer
// note, and every sounding note stops when the transport stops or jumps.
// Fixed-size storage only: it runs on the audio thread.

#include "EngineState.hpp"
#include "MelodyGenerator.hpp"
#include "StepGenerator.hpp"

#include <cstdint>

namespace rotanova {

// Where the music is for one block, built by the run callback.
struct TransportInfo {
    bool running = false;
    double beat = 0.0;
    double tempo = 120.0;
    double sampleRate = 48000.0;
    uint32_t frames = 0;
};

struct PendingEntry {
    double time = 0.0;
    uint32_t id = 0;
    uint8_t on = 0;
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
};

// One MIDI event of our own in a block: note-on 0x90 | channel or note-off
// 0x80 | channel (always velocity 0).
struct OutputEvent {
    uint32_t frame = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

constexpr uint32_t kMaxPendingEntries = 2048;
constexpr uint32_t kMaxOutputEvents = 512;
constexpr int kMaxStepsPerBlock = 256;

class NoteScheduler {
public:
    // Inactive, nothing pending, nothing sounding, no current step.
    void reset() noexcept;

    // For a re-activation: inactive, nothing pending, no current step, but the keys
    // that still sound stay marked, so the next block (running or stopped) ends them.
    void stopFollowing() noexcept;

    // Turns one block of transport into output events (written from `events[0]`,
    // at most `capacity`) and returns their number, in frame order.
    uint32_t scheduleBlock(const EngineState& state, const TransportInfo& transport, uint32_t& randomState,
                           OutputEvent* events, uint32_t capacity) noexcept;

    // A note-off at frame 0 for every sounding note; returns the new count.
    uint32_t releaseAllNotes(OutputEvent* events, uint32_t count, uint32_t capacity) noexcept;

    bool active() const noexcept { return active_; }
    int64_t currentStep() const noexcept { return currentStep_; }
    int64_t nextStep() const noexcept { return nextStep_; }
    double acceptFrom() const noexcept { return acceptFrom_; }
    double lastEnd() const noexcept { return lastEnd_; }
    uint32_t pendingCount() const noexcept { return pendingCount_; }
    const PendingEntry& pending(uint32_t i) const noexcept { return pending_[i]; }
    uint32_t soundingNote(int channel, int note) const noexcept { return soundingNotes_[channel & 15][note & 127]; }

private:
    void restart(double beat, double stepsPerBeat, OutputEvent* events, uint32_t& count, uint32_t capacity) noexcept;
    void generate(const EngineState& state, double stepsPerBeat, double horizon, uint32_t& randomState) noexcept;
    uint32_t collectDue(double horizon) noexcept;

    bool active_ = false;
    double lastEnd_ = 0.0;
    double acceptFrom_ = 0.0;
    int64_t nextStep_ = 0;
    int64_t currentStep_ = -1;
    uint32_t pendingCount_ = 0;
    uint32_t nextId_ = 1;
    PendingEntry pending_[kMaxPendingEntries];
    uint32_t soundingNotes_[16][128] = {};
    // How many keys sound, so a release of an empty table costs nothing.
    uint32_t soundingCount_ = 0;
    MelodyCycle melody_;
    StepEvent stepEvents_[kMaxStepEvents];
    uint16_t due_[kMaxPendingEntries] = {};
};

} // namespace rotanova
