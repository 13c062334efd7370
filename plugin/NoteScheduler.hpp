#pragma once
// The note scheduler: generates each step just before it begins, keeps
// the resulting note-ons and note-offs in a pending list timed in beats, sends
// those that fall due in a block at their frames, and tracks which note sounds on
// each channel and key so a key is cut before it starts again, a note-off never
// stops a newer note, and every sounding note stops when the transport stops or
// jumps. Rings that play a controller send its value at each hit and, when they
// have one, the rest value when the hit ends; the controller waiting for its rest
// is tracked the same way, so a rest never undoes a newer value and stop and jumps
// send it.
// Fixed-size storage only: it runs on the audio thread.

#include "EngineState.hpp"
#include "LiveSteering.hpp"
#include "MelodyGenerator.hpp"
#include "StepGenerator.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace rotanova {

// Where the music is for one block, built by the run callback.
struct TransportInfo {
    bool running = false;
    double beat = 0.0;
    double tempo = 120.0;
    double sampleRate = 48000.0;
    uint32_t frames = 0;
};

// A controller entry holds the controller's number in `note`; its "on" entry sends
// the hit's value (`velocity`), its "off" entry the rest value (`velocity`). `rest`
// is the rest value that follows an "on" entry, kNoRest when none does.
struct PendingEntry {
    double time = 0.0;
    uint32_t id = 0;
    uint8_t on = 0;
    uint8_t channel = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
    uint8_t controller = 0;
    uint8_t rest = 0;
};

constexpr uint8_t kNoRest = 0xFF;
constexpr int kControllers = 120;

// One MIDI event of our own in a block: note-on 0x90 | channel, note-off
// 0x80 | channel (always velocity 0) or control change 0xB0 | channel.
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
    // Notes played into the plug-in that the run callback handed to steering() for
    // this block steer the steps generated in it; those later than its last step, the
    // steps after it.
    uint32_t scheduleBlock(const EngineState& state, const TransportInfo& transport, uint32_t& randomState,
                           OutputEvent* events, uint32_t capacity) noexcept
    {
        const uint32_t count = transport.running && quietBlock(state, transport)
            ? 0
            : scheduleAnyBlock(state, transport, randomState, events, capacity);
        if (steering_.holdsNotes())
            steering_.endBlock(active_);
        return count;
    }

    LiveSteering& steering() noexcept { return steering_; }
    const LiveSteering& steering() const noexcept { return steering_; }
    // The step's number counted from the song cycle's origin (moved by restarts).
    int64_t cycleStep(int64_t step) const noexcept { return step - steering_.originAt(step); }

    // A note-off at frame 0 for every sounding note and the rest value for every
    // controller waiting for one; returns the new count.
    uint32_t releaseAllNotes(OutputEvent* events, uint32_t count, uint32_t capacity) noexcept;

    bool active() const noexcept { return active_; }
    int64_t currentStep() const noexcept { return currentStep_; }
    int64_t nextStep() const noexcept { return nextStep_; }
    double acceptFrom() const noexcept { return acceptFrom_; }
    double lastEnd() const noexcept { return lastEnd_; }
    uint32_t pendingCount() const noexcept { return pendingCount_; }
    const PendingEntry& pending(uint32_t i) const noexcept { return pending_[i]; }
    uint32_t soundingNote(int channel, int note) const noexcept { return soundingNotes_[channel & 15][note & 127]; }
    uint32_t heldController(int channel, int controller) const noexcept
    {
        return controller >= 0 && controller < kControllers ? heldControllers_[channel & 15][controller] : 0;
    }

private:
    static constexpr double kNothingPending = std::numeric_limits<double>::infinity();
    static constexpr double kJumpBeats = 0.02;
    static constexpr double kStepEpsilon = 0.000000001;

    static double stepsPerBeatOf(const EngineState& state) noexcept
    {
        return (state.stepsPerBar > 1 ? state.stepsPerBar : 1) * 0.25;
    }

    // Most blocks of a running transport hold no step boundary and no due entry.
    // When the tempo, the rate, the steps per beat and the next step are those the
    // last blocks worked with, such a block is recognised here, at the cost of a few
    // comparisons, and does what scheduleAnyBlock would do with it: it moves the end
    // of the last block and the current step on, and sends nothing.
    bool quietBlock(const EngineState& state, const TransportInfo& transport) noexcept
    {
        if (!active_ || transport.tempo != timingTempo_ || transport.sampleRate != timingRate_
            || nextStep_ != nextStepBeatStep_)
            return false;
        const double stepsPerBeat = stepsPerBeatOf(state);
        const double c = transport.beat;
        if (stepsPerBeat != nextStepBeatScale_ || !(std::fabs(c - lastEnd_) <= kJumpBeats))
            return false;
        const double end = c + transport.frames * beatsPerFrame_;
        const double horizon = end - 0.01 * beatsPerFrame_;
        const double x = c * stepsPerBeat + kStepEpsilon;
        if (nextStepBeat_ < horizon || !(earliestPending_ >= horizon) || !(x >= stepFloor_ && x < stepFloor_ + 1.0))
            return false;
        lastEnd_ = end;
        currentStep_ = stepFound_;
        return true;
    }

    uint32_t scheduleAnyBlock(const EngineState& state, const TransportInfo& transport, uint32_t& randomState,
                              OutputEvent* events, uint32_t capacity) noexcept;

    void clearPending() noexcept;
    void notePending(double time) noexcept;
    double beatsPerFrame(double tempo, double sampleRate) noexcept;
    double nextStepBeat(double stepsPerBeat) noexcept;
    int64_t stepAt(double x) noexcept;
    // The part of a block that generates steps and sends due entries.
    uint32_t generateAndSend(const EngineState& state, const TransportInfo& transport, double stepsPerBeat,
                             double beatsPerFrame, double horizon, uint32_t& randomState, OutputEvent* events,
                             uint32_t count, uint32_t capacity) noexcept;
    void restart(double beat, double stepsPerBeat, OutputEvent* events, uint32_t& count, uint32_t capacity) noexcept;
    void generate(const EngineState& state, const TransportInfo& transport, double stepsPerBeat, double beatsPerFrame,
                  double horizon, uint32_t& randomState) noexcept;
    uint32_t collectDue(double horizon) noexcept;
    uint32_t sendController(const PendingEntry& entry, uint32_t frame, OutputEvent* events, uint32_t count,
                            uint32_t capacity) noexcept;

    bool active_ = false;
    double lastEnd_ = 0.0;
    double acceptFrom_ = 0.0;
    int64_t nextStep_ = 0;
    int64_t currentStep_ = -1;
    uint32_t pendingCount_ = 0;
    // The earliest time in the pending list (+infinity when it is empty; not a number
    // once an entry's time is not one), so a block before it skips the list.
    double earliestPending_ = kNothingPending;
    uint32_t nextId_ = 1;
    // Worked out once and kept while what they derive from stays the same: beats per
    // frame (tempo, rate), the beat nextStep_ begins on (nextStep_, steps per beat)
    // and the step the last block began in (that step's whole number).
    double timingTempo_ = std::numeric_limits<double>::quiet_NaN();
    double timingRate_ = std::numeric_limits<double>::quiet_NaN();
    double beatsPerFrame_ = 0.0;
    int64_t nextStepBeatStep_ = 0;
    double nextStepBeatScale_ = 0.0;
    double nextStepBeat_ = 0.0;
    double stepFloor_ = std::numeric_limits<double>::quiet_NaN();
    int64_t stepFound_ = 0;
    PendingEntry pending_[kMaxPendingEntries];
    uint32_t soundingNotes_[16][128] = {};
    // The id of the hit whose rest value a controller waits for (0: none), and that value.
    uint32_t heldControllers_[16][kControllers] = {};
    uint8_t heldRests_[16][kControllers] = {};
    // How many keys sound and controllers wait, so a release of empty tables costs nothing.
    uint32_t soundingCount_ = 0;
    MelodyCycle melody_;
    LiveSteering steering_;
    StepEvent stepEvents_[kMaxStepEvents];
    uint16_t due_[kMaxPendingEntries] = {};
};

} // namespace rotanova
