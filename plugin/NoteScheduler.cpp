/*
 * Turns the host's transport into timed MIDI events, block by block. Each block first checks for a
 * stop or a jump, then generates the steps that begin before its horizon into a pending list of on
 * and off entries, and finally sends the due ones in order and keeps the rest. Two tables remember
 * which hit owns each sounding key and each controller waiting for its rest value, and
 * `soundingCount_` counts the filled slots of both. Those tables outlive the pending list, so a
 * stop or jump can drop pending entries and still release what sounds.
 */
#include "NoteScheduler.hpp"

#include <algorithm>
#include <cmath>

namespace rotanova {

namespace {

// A time that falls on a frame can come out a hair below it, such as 239.9999999; without this the
// floor would send it one frame early.
constexpr double kFrameEpsilon = 0.000001;
// One below the storage size, because a hit adds up to two entries after a single check.
constexpr uint32_t kPendingLimit = kMaxPendingEntries - 1;

// floor(x) as a step number; a position that is not a number counts as step 0
// rather than reaching an undefined conversion.
int64_t floorToStep(double x) noexcept
{
    // The comparisons are written so that NaN fails the first one and gives 0, while infinities
    // and huge values are held at ±9.0e18, inside the range of int64_t.
    const double f = std::floor(x);
    if (!(f > -9.0e18))
        return f < 0.0 ? static_cast<int64_t>(-9.0e18) : 0;
    if (f > 9.0e18)
        return static_cast<int64_t>(9.0e18);
    return static_cast<int64_t>(f);
}

uint8_t noteOff(uint8_t channel) noexcept { return static_cast<uint8_t>(0x80u | (channel & 15u)); }
uint8_t noteOn(uint8_t channel) noexcept { return static_cast<uint8_t>(0x90u | (channel & 15u)); }
uint8_t controlChange(uint8_t channel) noexcept { return static_cast<uint8_t>(0xB0u | (channel & 15u)); }

} // namespace

// Forgets the sounding keys and held controllers without sending anything for them; use
// `releaseAllNotes` where the receiver must be told.
void NoteScheduler::reset() noexcept
{
    stopFollowing();
    for (auto& channel : soundingNotes_)
        for (uint32_t& slot : channel)
            slot = 0;
    for (auto& channel : heldControllers_)
        for (uint32_t& slot : channel)
            slot = 0;
    soundingCount_ = 0;
}

// Leaves the sounding tables alone, so the next block still releases those keys: a stopped one
// directly, a running one through `restart`, which `active_` being false forces.
void NoteScheduler::stopFollowing() noexcept
{
    active_ = false;
    lastEnd_ = 0.0;
    acceptFrom_ = 0.0;
    nextStep_ = 0;
    currentStep_ = -1;
    clearPending();
    melody_.cycle = -1;
    steering_.resetCycle();
}

void NoteScheduler::clearPending() noexcept
{
    pendingCount_ = 0;
    earliestPending_ = kNothingPending;
}

// Keeps the minimum of the pending times. A NaN time is stored and then stays, which makes the
// early exit in `scheduleAnyBlock` fail, so the full path runs and drops that entry.
void NoteScheduler::notePending(double time) noexcept
{
    if (!(time >= earliestPending_) && !std::isnan(earliestPending_))
        earliestPending_ = time;
}

// Sends everything at frame 0 and returns the new event count. Slots that found no room stay
// filled and counted, so a later call carries on with them.
uint32_t NoteScheduler::releaseAllNotes(OutputEvent* events, uint32_t count, uint32_t capacity) noexcept
{
    if (soundingCount_ == 0)
        return count;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t note = 0; note < 128; ++note) {
            uint32_t& slot = soundingNotes_[channel][note];
            // A key whose note-off finds no room keeps sounding, so a later block
            // releases it: forgetting it would leave the note stuck in the receiver.
            if (slot == 0 || count >= capacity)
                continue;
            slot = 0;
            --soundingCount_;
            events[count++] = OutputEvent{0, noteOff(channel), note, 0};
        }
    }
    // The count covers both tables, so once the keys are released a zero here means no controller
    // waits. A controller is released by sending its stored rest value.
    for (uint8_t channel = 0; channel < 16 && soundingCount_ != 0; ++channel) {
        for (uint8_t controller = 0; controller < kControllers; ++controller) {
            uint32_t& slot = heldControllers_[channel][controller];
            if (slot == 0 || count >= capacity)
                continue;
            slot = 0;
            --soundingCount_;
            events[count++] = OutputEvent{0, controlChange(channel), controller, heldRests_[channel][controller]};
        }
    }
    return count;
}

// Begins one step before the one holding `beat`, so an event that its offset carries past the
// start still plays; `acceptFrom_` drops the others. At beat 2 with 4 steps per beat, `nextStep_`
// becomes 7, and its note at 1.75 is dropped when the offset is 0.
void NoteScheduler::restart(double beat, double stepsPerBeat, OutputEvent* events, uint32_t& count,
                            uint32_t capacity) noexcept
{
    count = releaseAllNotes(events, count, capacity);
    clearPending();
    active_ = true;
    acceptFrom_ = beat - kStepEpsilon;
    nextStep_ = floorToStep(stepsPerBeat * beat) - 1;
}

// Fills the pending list with the events of each step that begins before `horizon`. `nextStep_`
// persists, so steps beyond the per-block limit are left for the next block.
void NoteScheduler::generate(const EngineState& state, const TransportInfo& transport, double stepsPerBeat,
                             double beatsPerFrame, double horizon, uint32_t& randomState) noexcept
{
    const uint8_t songChannel = static_cast<uint8_t>(std::clamp(state.channel, 1, 16) - 1);
    // Drum rings keep their sounds; melodic rings and the melody follow the key played.
    const bool transposable = state.inputTranspose && (state.view == EngineView::melody || !state.drum);
    for (int generated = 0; generated < kMaxStepsPerBlock; ++generated) {
        const double stepBeat = static_cast<double>(nextStep_) / stepsPerBeat;
        if (!(stepBeat < horizon))
            break;
        // The notes played at or before the step's start (the frame its own notes
        // would be sent at) decide it.
        if (steering_.holdsNotes())
            steering_.takeUpTo(std::floor((stepBeat - transport.beat) / beatsPerFrame + kFrameEpsilon));
        // Has to come before `origin()` is read below, since a waiting restart makes this very
        // step position 0 of the cycle.
        steering_.reachStep(nextStep_);
        const int32_t shift = transposable ? steering_.transposition() : 0;
        const int count = generateStep(state, nextStep_ - steering_.origin(), randomState, melody_, stepEvents_);
        for (int e = 0; e < count; ++e) {
            const StepEvent& event = stepEvents_[e];
            // Timed by the timeline's step, not the one counted from the origin: a restart changes
            // what is played, not when.
            const double on = (event.offset + static_cast<double>(nextStep_)) / stepsPerBeat;
            // Refuses the whole hit when the list is full, so no on entry is stored without its
            // off.
            if (on < acceptFrom_ || pendingCount_ >= kPendingLimit)
                continue;
            const double off = on + event.length / stepsPerBeat;
            // Id 0 marks an empty slot in the sounding tables, so it is skipped when the counter
            // wraps.
            const uint32_t id = nextId_ == 0 ? 1 : nextId_;
            nextId_ = id + 1;
            const auto velocity = static_cast<uint8_t>(event.velocity & 127);
            const uint8_t channel
                = event.channel >= 1 && event.channel <= 16 ? static_cast<uint8_t>(event.channel - 1) : songChannel;
            notePending(on);
            if (event.controller >= 0 && event.controller < kControllers) {
                const auto controller = static_cast<uint8_t>(event.controller);
                const bool rests = event.rest >= 0 && event.rest <= 127;
                const auto rest = rests ? static_cast<uint8_t>(event.rest) : kNoRest;
                pending_[pendingCount_++] = PendingEntry{on, id, 1, channel, controller, velocity, 1, rest};
                if (rests) {
                    // The off entry of a controller carries the rest value in its velocity field.
                    pending_[pendingCount_++] = PendingEntry{off, id, 0, channel, controller, rest, 1, kNoRest};
                    notePending(off);
                }
                continue;
            }
            const auto note = static_cast<uint8_t>((shift != 0 ? transposedNote(event.note, shift) : event.note) & 127);
            pending_[pendingCount_++] = PendingEntry{on, id, 1, channel, note, velocity, 0, kNoRest};
            pending_[pendingCount_++] = PendingEntry{off, id, 0, channel, note, 0, 0, kNoRest};
            notePending(off);
        }
        ++nextStep_;
    }
}

// Lists the indexes of the entries before `horizon`. They hold only while `pending_` is unchanged,
// so compaction waits until all are sent. NaN times fail the test and never reach the sort, whose
// order they would break.
uint32_t NoteScheduler::collectDue(double horizon) noexcept
{
    uint32_t due = 0;
    for (uint32_t i = 0; i < pendingCount_; ++i)
        if (pending_[i].time < horizon)
            due_[due++] = static_cast<uint16_t>(i);
    // By time, note-offs before note-ons, then by place in the pending list: a
    // total order, so the unstable sort (which allocates nothing) gives one result.
    std::sort(due_, due_ + due, [this](uint16_t a, uint16_t b) {
        const PendingEntry& x = pending_[a];
        const PendingEntry& y = pending_[b];
        if (x.time != y.time)
            return x.time < y.time;
        // A key that ends and starts again at the same time is released first.
        if (x.on != y.on)
            return x.on < y.on;
        return a < b;
    });
    return due;
}

// At 120 bpm and 48000 Hz this is 1/24000 beat. The cache is keyed on the values passed in, before
// the fallbacks replace zero, negative or NaN ones.
double NoteScheduler::beatsPerFrame(double tempo, double sampleRate) noexcept
{
    if (tempo != timingTempo_ || sampleRate != timingRate_) {
        timingTempo_ = tempo;
        timingRate_ = sampleRate;
        const double bpm = tempo > 0.0 ? tempo : 120.0;
        const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
        beatsPerFrame_ = bpm / (rate * 60.0);
    }
    return beatsPerFrame_;
}

// Has to use the same division as `generate`, so that the early exit and the generating loop agree
// on whether a step begins before the horizon.
double NoteScheduler::nextStepBeat(double stepsPerBeat) noexcept
{
    if (nextStep_ != nextStepBeatStep_ || stepsPerBeat != nextStepBeatScale_) {
        nextStepBeatStep_ = nextStep_;
        nextStepBeatScale_ = stepsPerBeat;
        nextStepBeat_ = static_cast<double>(nextStep_) / stepsPerBeat;
    }
    return nextStepBeat_;
}

int64_t NoteScheduler::stepAt(double x) noexcept
{
    // Within the step found last time, floor(x) is that step (whole numbers of a double
    // and the one above are exact far beyond any step count).
    if (x >= stepFloor_ && x < stepFloor_ + 1.0)
        return stepFound_;
    stepFloor_ = std::floor(x);
    stepFound_ = floorToStep(x);
    return stepFound_;
}

uint32_t NoteScheduler::scheduleAnyBlock(const EngineState& state, const TransportInfo& transport,
                                         uint32_t& randomState, OutputEvent* events, uint32_t capacity) noexcept
{
    uint32_t count = 0;
    // Once everything is released, further stopped blocks return at once; while a note-off still
    // lacks room, `soundingCount_` stays above 0 and the next block tries again.
    if (!transport.running) {
        if (!active_ && pendingCount_ == 0 && soundingCount_ == 0)
            return 0;
        count = releaseAllNotes(events, count, capacity);
        clearPending();
        active_ = false;
        currentStep_ = -1;
        steering_.resetCycle();
        return count;
    }

    // Worked out again only when the tempo, the rate or the steps per bar change.
    const double stepsPerBeat = stepsPerBeatOf(state);
    const double beatsPerFrame = this->beatsPerFrame(transport.tempo, transport.sampleRate);
    const double c = transport.beat;

    // A jump of the host's position, or a position that cannot be compared.
    if (!active_ || !(std::fabs(c - lastEnd_) <= kJumpBeats))
        restart(c, stepsPerBeat, events, count, capacity);

    const double end = c + transport.frames * beatsPerFrame;
    lastEnd_ = end;
    // Stops a hundredth of a frame short, so an event on the block's end goes to frame 0 of the
    // next block even if rounding puts it slightly early.
    const double horizon = end - 0.01 * beatsPerFrame;
    currentStep_ = stepAt(c * stepsPerBeat + kStepEpsilon);

    // Most blocks hold no step boundary and no due entry: then there is nothing to
    // generate, send or drop, and the block ends here.
    if (!(nextStepBeat(stepsPerBeat) < horizon) && earliestPending_ >= horizon)
        return count;

    return generateAndSend(state, transport, stepsPerBeat, beatsPerFrame, horizon, randomState, events, count,
                           capacity);
}

// Sends a controller's value or its rest. The slot holds the id of the hit whose rest is still
// due: if hit 5 is followed by hit 6 before its rest, the slot becomes 6, the rest of 5 is ignored
// and that of 6 is sent.
uint32_t NoteScheduler::sendController(const PendingEntry& entry, uint32_t frame, OutputEvent* events, uint32_t count,
                                       uint32_t capacity) noexcept
{
    const uint8_t channel = entry.channel & 15;
    const uint8_t controller = entry.note < kControllers ? entry.note : 0;
    uint32_t& slot = heldControllers_[channel][controller];
    if (entry.on) {
        if (count < capacity)
            events[count++]
                = OutputEvent{frame, controlChange(channel), controller, static_cast<uint8_t>(entry.velocity & 127)};
        // The newest value owns the controller: an older hit's rest no longer applies.
        if (entry.rest == kNoRest) {
            if (slot != 0)
                --soundingCount_;
            slot = 0;
        } else {
            if (slot == 0)
                ++soundingCount_;
            slot = entry.id;
            heldRests_[channel][controller] = entry.rest & 127;
        }
    } else if (slot == entry.id && count < capacity) {
        // Without room the controller keeps waiting; the next stop or jump sends its rest.
        slot = 0;
        --soundingCount_;
        events[count++]
            = OutputEvent{frame, controlChange(channel), controller, static_cast<uint8_t>(entry.velocity & 127)};
    }
    return count;
}

uint32_t NoteScheduler::generateAndSend(const EngineState& state, const TransportInfo& transport, double stepsPerBeat,
                                        double beatsPerFrame, double horizon, uint32_t& randomState,
                                        OutputEvent* events, uint32_t count, uint32_t capacity) noexcept
{
    const double c = transport.beat;
    // Generating comes before collecting, because a step that begins in this block usually has its
    // note due in it as well.
    generate(state, transport, stepsPerBeat, beatsPerFrame, horizon, randomState);

    const uint32_t due = collectDue(horizon);
    const double lastFrame = transport.frames > 0 ? static_cast<double>(transport.frames - 1) : 0.0;
    for (uint32_t k = 0; k < due; ++k) {
        const PendingEntry& entry = pending_[due_[k]];
        // With 1/24000 beat per frame, an entry 0.01 beat after the block's start lands on frame
        // 240. Entries already past, and NaN, go to frame 0; none goes beyond the last frame.
        double position = std::floor((entry.time - c) / beatsPerFrame + kFrameEpsilon);
        if (position > lastFrame)
            position = lastFrame;
        if (!(position >= 0.0))
            position = 0.0;
        const auto frame = static_cast<uint32_t>(position);
        const uint8_t channel = entry.channel & 15;
        if (entry.controller) {
            count = sendController(entry, frame, events, count, capacity);
            continue;
        }
        const uint8_t note = entry.note & 127;
        uint32_t& slot = soundingNotes_[channel][note];
        if (entry.on) {
            // A key that still sounds is ended at the same frame before it is struck again.
            if (slot != 0 && count < capacity)
                events[count++] = OutputEvent{frame, noteOff(channel), note, 0};
            if (count < capacity)
                events[count++] = OutputEvent{frame, noteOn(channel), note, entry.velocity};
            // Counts keys, not hits, so a key struck again is not counted twice.
            if (slot == 0)
                ++soundingCount_;
            // The newest hit owns the key: the pending off of an older one no longer matches and
            // cannot cut this note short.
            slot = entry.id;
        } else if (slot == entry.id && count < capacity) {
            // Without room the key keeps sounding; the next cut, stop or jump ends it.
            slot = 0;
            --soundingCount_;
            events[count++] = OutputEvent{frame, noteOff(channel), note, 0};
        }
    }

    // Due entries leave the list whether or not they were sent; what could not be released is
    // remembered by the slots. The survivors move down in order, which keeps the sort's tie-break
    // stable, and the earliest time is rebuilt from them.
    uint32_t kept = 0;
    earliestPending_ = kNothingPending;
    for (uint32_t i = 0; i < pendingCount_; ++i) {
        if (pending_[i].time >= horizon) {
            notePending(pending_[i].time);
            pending_[kept++] = pending_[i];
        }
    }
    pendingCount_ = kept;
    return count;
}

} // namespace rotanova
