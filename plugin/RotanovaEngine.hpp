#pragma once
// Everything an instance owns apart from the framework: the three copies of the
// setting, the parameter values and their dirty flags, the hand-over of new
// settings to the audio thread, the editor's note queue and the two output values.
// It knows nothing of DPF, so tools and tests drive exactly the code the audio
// thread runs.

#include "EngineState.hpp"
#include "LiveInput.hpp"
#include "NoteScheduler.hpp"
#include "ParameterTable.hpp"
#include "WindowNoteQueue.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace rotanova {

// The host's time position for one block, as the framework reports it.
struct HostTime {
    bool playing = false;
    uint64_t frame = 0;
    bool bbtValid = false;
    int32_t bar = 1;
    int32_t beat = 1;
    double tick = 0.0;
    double beatsPerBar = 4.0;
    double beatType = 4.0;
    double ticksPerBeat = 1920.0;
    double beatsPerMinute = 120.0;
};

class RotanovaEngine {
public:
    RotanovaEngine();

    // Parameter read and write (any thread; writes are applied by the audio thread).
    float parameterValue(uint32_t index) const;
    void setParameterValue(uint32_t index, float value);

    // State write and read (main thread; they may wait for stateLock).
    void setState(const char* key, const char* value);
    std::string getState(const char* key) const;

    // Loads factory program `index` (FactoryPrograms.hpp) as if its "engine" and "ui" states
    // had been written: the parameters read the program's values at once, the audio thread
    // takes the setting over at its next block. Any thread, the audio thread included:
    // never waits and never allocates (prepareFactoryProgramStates must have run). An
    // index past the end is ignored.
    void loadProgram(uint32_t index);

    // Resets the note scheduler; sends nothing (notes that still sound end in the next block).
    void activate();

    // The run callback after the silence: takes over new
    // settings, schedules the block, writes our events merged with the incoming
    // ones (incoming first at equal frames) and sets Playhead and Running.
    // `Incoming` is any event type with a `frame` member, passed on unchanged
    // through `writeIncoming(const Incoming&)`; ours go to
    // `writeOurs(const OutputEvent&)`. While the document's input modes are on, the
    // incoming notes of an event type with the framework's `size` and `data` members
    // steer the generator instead of passing through (LiveInput.hpp). Audio thread;
    // allocates nothing.
    template <typename Incoming, typename WriteIncoming, typename WriteOurs>
    void run(const HostTime& time, double sampleRate, uint32_t frames, const Incoming* incoming, uint32_t incomingCount,
             WriteIncoming&& writeIncoming, WriteOurs&& writeOurs)
    {
        takeOverState();
        const bool steering = liveState_.inputTranspose != 0 || liveState_.inputRestart != 0;
        if (steering)
            handOverIncomingNotes(incoming, incomingCount);
        const uint32_t count = scheduleOwnEvents(time, sampleRate, frames);
        uint32_t in = 0;
        auto pass = [&](const Incoming& event) {
            if (!steering || IncomingBytes<Incoming>::note(event) == IncomingNote::none)
                writeIncoming(event);
        };
        for (uint32_t k = 0; k < count; ++k) {
            while (in < incomingCount && incoming[in].frame <= outputEvents_[k].frame)
                pass(incoming[in++]);
            writeOurs(outputEvents_[k]);
        }
        while (in < incomingCount)
            pass(incoming[in++]);
        finishBlock();
    }

    // The parts of run around the merge, for callers that merge themselves: everything
    // before it (take over new settings, schedule the block; our events, in frame order,
    // are then in outputEvents()) ...
    uint32_t prepareBlock(const HostTime& time, double sampleRate, uint32_t frames);
    // ... and everything after it (Playhead and Running).
    void finishBlock();
    const OutputEvent* outputEvents() const { return outputEvents_; }
    const NoteScheduler& scheduler() const { return scheduler_; }

    // Audio thread, start of every block: take over a new document, then apply
    // parameter changes, then publish what the parameters changed. Never waits.
    // A block with nothing new costs three loads and a test. A program request counts as
    // new: a load that found the lock taken is settled here.
    void takeOverState()
    {
        if (statePending_.load(std::memory_order_acquire) || anyParameterDirty_.load(std::memory_order_acquire)
            || publishPending_ || programRequest_.load(std::memory_order_relaxed) >= 0)
            takeOverChanges();
    }

    // The audio thread's view, for the run loop and for tests.
    const EngineState& liveState() const { return liveState_; }
    uint32_t randomState() const { return randomState_; }
    void setRandomState(uint32_t seed) { randomState_ = seed; }
    int32_t playheadValue() const { return playheadValue_.load(std::memory_order_relaxed); }
    int32_t runningValue() const { return runningValue_.load(std::memory_order_relaxed); }
    bool previewRequested() const { return previewRequested_.load(std::memory_order_relaxed); }
    const WindowNoteQueue& windowNotes() const { return windowNotes_; }

private:
    // The block's note-ons, in block order, for the scheduler to steer by.
    template <typename Incoming> void handOverIncomingNotes(const Incoming* incoming, uint32_t incomingCount)
    {
        LiveSteering& steering = scheduler_.steering();
        steering.beginBlock(liveState_.inputTranspose != 0, liveState_.inputRestart != 0);
        for (uint32_t i = 0; i < incomingCount; ++i)
            if (IncomingBytes<Incoming>::note(incoming[i]) == IncomingNote::on)
                steering.addNoteOn(static_cast<uint32_t>(incoming[i].frame), IncomingBytes<Incoming>::key(incoming[i]));
    }

    void takeOverChanges();
    // prepareBlock after the take-over.
    uint32_t scheduleOwnEvents(const HostTime& time, double sampleRate, uint32_t frames);
    TransportInfo transportFor(const HostTime& time, double sampleRate, uint32_t frames);
    uint32_t addWindowNotes(uint32_t count);

    void refreshParameterValues();
    void storeParameterValues(const EngineState& state);
    bool settleProgramRequestLocked();
    // Applies every value the host has set that `state` does not show; true when one did.
    bool applyHostValues(EngineState& state) const;
    // With stateLock held: the setting that plays from the next block on, before the
    // host's values are applied (a loaded program not yet taken over, else publishedState).
    const EngineState& currentDocumentLocked() const;
    // What the run loop derives from liveState_, worked out again whenever it changes.
    void liveStateChanged();

    EngineState liveState_;
    EngineState incomingState_;
    EngineState publishedState_;
    std::string uiStateText_;
    mutable std::mutex stateLock_;
    std::atomic<bool> statePending_{false};
    // A loaded program not yet copied into incomingState (-1: none), and the program
    // whose "ui" state stands until the next "ui" write (-1: uiStateText_ stands).
    std::atomic<int32_t> programRequest_{-1};
    std::atomic<int32_t> uiProgram_{-1};
    bool publishPending_ = false;

    std::atomic<float> parameterValues_[kParameterCount];
    std::atomic<bool> parameterDirty_[kParameterCount];
    // Set by the host since the last document or program that showed it otherwise: such
    // a value stands over the documents that come after it (hosts restore parameters and
    // state in either order, and a saved document may predate the host's change).
    std::atomic<bool> hostSet_[kParameterCount];
    std::atomic<bool> anyParameterDirty_{false};

    uint32_t randomState_ = 0;
    double previewBeat_ = 0.0;
    NoteScheduler scheduler_;
    int32_t playheadCycle_ = 1;
    int64_t playheadStep_ = 0;
    int32_t playheadStepCycle_ = 0;
    int32_t playheadPosition_ = 0;
    OutputEvent outputEvents_[kMaxOutputEvents];
    int32_t blockRunningValue_ = 0;
    std::atomic<bool> previewRequested_{false};
    std::atomic<int32_t> playheadValue_{-1};
    std::atomic<int32_t> runningValue_{0};
    WindowNoteQueue windowNotes_;
};

// Seeds an instance's random generator from the clock in whole seconds, mixed with
// a per-process instance count so instances created within one second differ.
uint32_t newInstanceSeed();

} // namespace rotanova
