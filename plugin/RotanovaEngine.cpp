#include "RotanovaEngine.hpp"

#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "FactoryProgramStates.hpp"
#include "FactoryPrograms.hpp"
#include "EuclideanRhythm.hpp"
#include "ParameterEffects.hpp"
#include "RingFields.hpp"
#include "StepGenerator.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

namespace rotanova {

namespace {

// Two decimal integers separated by white space, as "%d %d" reads them (without
// its undefined behaviour on overflow: out-of-range values saturate).
bool readTwoIntegers(const char* text, long& first, long& second)
{
    char* end = nullptr;
    errno = 0;
    first = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    const char* rest = end;
    second = std::strtol(rest, &end, 10);
    return end != rest;
}

} // namespace

uint32_t newInstanceSeed()
{
    static std::atomic<uint32_t> instances{0};
    const uint32_t count = instances.fetch_add(1, std::memory_order_relaxed);
    const auto seconds = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
    return seconds ^ (count * 0x9E3779B9u);
}

RotanovaEngine::RotanovaEngine()
{
    auto parsed = std::make_unique<EngineState>();
    parseEngineDocument(defaultEngineDocument(), *parsed);
    liveState_ = *parsed;
    publishedState_ = *parsed;
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        parameterValues_[i].store(0.0f, std::memory_order_relaxed);
        parameterDirty_[i].store(false, std::memory_order_relaxed);
        hostSet_[i].store(false, std::memory_order_relaxed);
    }
    parameterValues_[kParamPlayhead].store(-1.0f, std::memory_order_relaxed);
    randomState_ = newInstanceSeed();
    refreshParameterValues();
    liveStateChanged();
}

void RotanovaEngine::liveStateChanged() { playheadCycle_ = playheadCycleLength(liveState_); }

float RotanovaEngine::parameterValue(uint32_t index) const
{
    if (index == kParamPlayhead)
        return static_cast<float>(playheadValue_.load(std::memory_order_relaxed));
    if (index == kParamRunning)
        return static_cast<float>(runningValue_.load(std::memory_order_relaxed));
    if (index >= kParameterCount)
        return 0.0f;
    return parameterValues_[index].load(std::memory_order_relaxed);
}

void RotanovaEngine::setParameterValue(uint32_t index, float value)
{
    if (index == kParamPlayhead || index == kParamRunning || index >= kParameterCount)
        return;
    const float old = parameterValues_[index].load(std::memory_order_relaxed);
    if (value == old && !std::isnan(value))
        return;
    parameterValues_[index].store(value, std::memory_order_relaxed);
    hostSet_[index].store(true, std::memory_order_release);
    parameterDirty_[index].store(true, std::memory_order_release);
    anyParameterDirty_.store(true, std::memory_order_release);
}

void RotanovaEngine::refreshParameterValues() { storeParameterValues(liveState_); }

void RotanovaEngine::storeParameterValues(const EngineState& state)
{
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (isHostParameter(i))
            parameterValues_[i].store(parameterValueOf(state, i), std::memory_order_relaxed);
}

bool RotanovaEngine::applyHostValues(EngineState& state) const
{
    bool changed = false;
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        if (!hostSet_[i].load(std::memory_order_acquire))
            continue;
        const float value = parameterValues_[i].load(std::memory_order_relaxed);
        if (parameterChangesState(state, i, value)) {
            applyParameter(state, i, value);
            changed = true;
        }
    }
    return changed;
}

const EngineState& RotanovaEngine::currentDocumentLocked() const
{
    // A program loaded but not yet taken over is what the plug-in plays from its next block.
    const int32_t program = programRequest_.load(std::memory_order_acquire);
    const EngineState* state = program >= 0 ? factoryProgramState(static_cast<uint32_t>(program)) : nullptr;
    return state != nullptr ? *state : publishedState_;
}

void RotanovaEngine::takeOverChanges()
{
    if (programRequest_.load(std::memory_order_relaxed) >= 0 && stateLock_.try_lock()) {
        settleProgramRequestLocked();
        stateLock_.unlock();
    }

    if (statePending_.load(std::memory_order_acquire) && stateLock_.try_lock()) {
        liveState_ = incomingState_;
        statePending_.store(false, std::memory_order_release);
        stateLock_.unlock();
        // The host's values stand over the document's copies of them, whichever came
        // first (hosts restore parameters and state in either order). The flags go first:
        // a value the host sets during the loop raises its flag again for the step below.
        anyParameterDirty_.store(false, std::memory_order_release);
        for (uint32_t i = 0; i < kParameterCount; ++i)
            parameterDirty_[i].store(false, std::memory_order_release);
        if (applyHostValues(liveState_))
            publishPending_ = true;
        liveStateChanged();
    }

    // One plain load per block when nothing changed; the exchange only when it did.
    if (anyParameterDirty_.load(std::memory_order_acquire)
        && anyParameterDirty_.exchange(false, std::memory_order_acq_rel)) {
        for (uint32_t i = 0; i < kParameterCount; ++i)
            if (parameterDirty_[i].exchange(false, std::memory_order_acq_rel))
                applyParameter(liveState_, i, parameterValues_[i].load(std::memory_order_relaxed));
        publishPending_ = true;
        liveStateChanged();
    }

    if (publishPending_ && stateLock_.try_lock()) {
        if (!statePending_.load(std::memory_order_relaxed))
            publishedState_ = liveState_;
        stateLock_.unlock();
        publishPending_ = false;
    }
}

void RotanovaEngine::setState(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    const char* text = value != nullptr ? value : "";

    if (std::strcmp(key, "engine") == 0) {
        const std::string document = base64Decode(text);
        auto parsed = std::make_unique<EngineState>();
        if (!parseEngineDocument(document, *parsed))
            return;
        std::lock_guard<std::mutex> lock(stateLock_);
        // A value the host has set stays the host's (the document's copy of it gives way
        // when the document is taken over); every other parameter shows the new document
        // from now on, and so does every parameter of a ring the document does not use.
        for (uint32_t i = 0; i < kParameterCount; ++i) {
            if (!isHostParameter(i))
                continue;
            if (!hostSet_[i].load(std::memory_order_acquire) || !parameterSetsRingInUse(*parsed, i)) {
                hostSet_[i].store(false, std::memory_order_relaxed);
                parameterValues_[i].store(parameterValueOf(*parsed, i), std::memory_order_relaxed);
            }
        }
        // A document written after a program load replaces the program.
        programRequest_.store(-1, std::memory_order_relaxed);
        incomingState_ = *parsed;
        publishedState_ = *parsed;
        statePending_.store(true, std::memory_order_release);
    } else if (std::strcmp(key, "ui") == 0) {
        std::lock_guard<std::mutex> lock(stateLock_);
        uiStateText_ = text;
        uiProgram_.store(-1, std::memory_order_relaxed);
    } else if (std::strcmp(key, "preview") == 0) {
        previewRequested_.store(value != nullptr && value[0] == '1', std::memory_order_release);
    } else if (std::strcmp(key, "note") == 0) {
        long note = -1;
        long velocity = 0;
        if (value == nullptr || !readTwoIntegers(value, note, velocity))
            return;
        if (note < 0 || note > 127)
            return;
        windowNotes_.push({static_cast<uint8_t>(note), static_cast<uint8_t>(std::clamp(velocity, 0L, 127L))});
    }
}

std::string RotanovaEngine::getState(const char* key) const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    if (key == nullptr)
        return {};
    if (std::strcmp(key, "engine") == 0) {
        // What plays from the next block on, the host's values included: a host saves
        // right after setting a parameter, before any block has applied it.
        auto saved = std::make_unique<EngineState>(currentDocumentLocked());
        applyHostValues(*saved);
        return base64Encode(writeEngineDocument(*saved));
    }
    if (std::strcmp(key, "ui") == 0) {
        const int32_t program = uiProgram_.load(std::memory_order_acquire);
        const FactoryProgram* loaded = program >= 0 ? factoryProgram(static_cast<uint32_t>(program)) : nullptr;
        return loaded != nullptr ? std::string(loaded->uiState) : uiStateText_;
    }
    return {};
}

void RotanovaEngine::activate()
{
    // Hosts re-activate while notes sound (a new block size, say); those notes end
    // in the next block instead of being forgotten and left hanging.
    scheduler_.stopFollowing();
    previewBeat_ = 0.0;
}

TransportInfo RotanovaEngine::transportFor(const HostTime& time, double sampleRate, uint32_t frames)
{
    TransportInfo transport;
    transport.sampleRate = sampleRate;
    transport.frames = frames;
    transport.tempo = time.bbtValid && time.beatsPerMinute > 0.0 ? time.beatsPerMinute : 120.0;

    if (time.playing) {
        transport.running = true;
        if (time.bbtValid) {
            const double unit = time.beatType > 0.0 ? 4.0 / time.beatType : 1.0;
            const double tickTerm = time.ticksPerBeat > 0.0 ? time.tick / time.ticksPerBeat : 0.0;
            transport.beat = unit * ((time.beat - 1.0) + time.beatsPerBar * (time.bar - 1.0) + tickTerm);
        } else {
            transport.beat = static_cast<double>(time.frame) / sampleRate * 2.0;
        }
        // The host's position takes over from a preview (cleared only when set: a
        // block that finds nothing to do writes as little as it can).
        if (previewRequested_.load(std::memory_order_relaxed))
            previewRequested_.store(false, std::memory_order_release);
        previewBeat_ = 0.0;
        blockRunningValue_ = 1;
    } else if (previewRequested_.load(std::memory_order_acquire)) {
        transport.running = true;
        transport.beat = previewBeat_;
        previewBeat_ += transport.tempo * frames / (sampleRate * 60.0);
        blockRunningValue_ = 2;
    } else {
        transport.running = false;
        previewBeat_ = 0.0;
        blockRunningValue_ = 0;
    }
    return transport;
}

// Notes the editor auditions: at frame 0, on the channel in force, outside the
// sounding-note table. Those that do not fit wait for the next block.
uint32_t RotanovaEngine::addWindowNotes(uint32_t count)
{
    const uint32_t waiting = windowNotes_.unread();
    if (waiting == 0 || count >= kMaxOutputEvents)
        return count;
    const auto channel = static_cast<uint8_t>((std::clamp(liveState_.channel, 1, 16) - 1) & 15);
    uint32_t taken = 0;
    while (taken < waiting && count < kMaxOutputEvents) {
        const WindowNote note = windowNotes_.peek(taken++);
        const uint8_t data1 = note.note & 127;
        if (note.velocity > 0)
            outputEvents_[count++] = OutputEvent{0, static_cast<uint8_t>(0x90u | channel), data1,
                                                 static_cast<uint8_t>(note.velocity & 127)};
        else
            outputEvents_[count++] = OutputEvent{0, static_cast<uint8_t>(0x80u | channel), data1, 0};
    }
    windowNotes_.advance(taken);
    return count;
}

uint32_t RotanovaEngine::prepareBlock(const HostTime& time, double sampleRate, uint32_t frames)
{
    takeOverState();
    return scheduleOwnEvents(time, sampleRate, frames);
}

uint32_t RotanovaEngine::scheduleOwnEvents(const HostTime& time, double sampleRate, uint32_t frames)
{
    const TransportInfo transport = transportFor(time, sampleRate, frames);
    uint32_t count = scheduler_.scheduleBlock(liveState_, transport, randomState_, outputEvents_, kMaxOutputEvents);
    if (windowNotes_.unread() != 0)
        count = addWindowNotes(count);

    // A stable sort by frame. The scheduler's events are in frame order already;
    // only the window notes at the end move, so insertion is the cheap choice.
    for (uint32_t i = 1; i < count; ++i) {
        const OutputEvent event = outputEvents_[i];
        uint32_t j = i;
        while (j > 0 && outputEvents_[j - 1].frame > event.frame) {
            outputEvents_[j] = outputEvents_[j - 1];
            --j;
        }
        outputEvents_[j] = event;
    }
    return count;
}

void RotanovaEngine::finishBlock()
{
    runningValue_.store(blockRunningValue_, std::memory_order_release);
    int32_t playhead = -1;
    if (scheduler_.active()) {
        // The step changes once in many blocks; its place in the cycle is worked out then.
        // It counts from the cycle's origin, which notes played into the plug-in move.
        const int64_t step = scheduler_.cycleStep(scheduler_.currentStep());
        if (step != playheadStep_ || playheadCycle_ != playheadStepCycle_) {
            playheadStep_ = step;
            playheadStepCycle_ = playheadCycle_;
            playheadPosition_ = static_cast<int32_t>(positiveModulo(playheadStep_, playheadCycle_));
        }
        playhead = playheadPosition_;
    }
    playheadValue_.store(playhead, std::memory_order_release);
}

} // namespace rotanova
