// The hand-over of settings to the audio thread under load: writer threads set
// "engine" documents, "note" values, "ui" values and parameters as fast as they can,
// reader threads read the states back, and the audio thread runs blocks with busy
// settings meanwhile. The audio side must never wait (a busy lock only defers a
// document to a later block, and documents keep arriving), never play a torn state,
// and never allocate. Runs for a bounded time (ROTANOVA_STRESS_SECONDS, 2 by default)
// and checks invariants only, never speed.

#include "AllocationCounter.hpp"
#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "ParameterEffects.hpp"
#include "RotanovaEngine.hpp"
#include "SoundingNotes.hpp"
#include "StressDocument.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace rotanova::test {
namespace {

std::chrono::milliseconds stressDuration()
{
    const char* text = std::getenv("ROTANOVA_STRESS_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 2.0;
    return std::chrono::milliseconds(static_cast<long>((seconds > 0.0 ? seconds : 2.0) * 1000.0));
}

std::string engineValue(uint32_t g)
{
    auto state = std::make_unique<EngineState>();
    fillStressState(g, *state);
    return base64Encode(writeEngineDocument(*state));
}

std::string uiValue(uint32_t g) { return "ui-" + std::to_string(g) + "-" + std::to_string(g); }

bool isWholeUiValue(const std::string& value)
{
    if (value.empty())
        return true;
    if (value.compare(0, 3, "ui-") != 0)
        return false;
    const std::string rest = value.substr(3);
    const auto dash = rest.find('-');
    return dash != std::string::npos && rest.substr(0, dash) == rest.substr(dash + 1);
}

// Host parameter values, hostile ones among them; the ring fields they move are the
// ones the tear check leaves out.
float parameterValueFor(uint32_t n)
{
    static const float values[] = {0.0f,
                                   1.0f,
                                   3.0f,
                                   0.5f,
                                   7.4f,
                                   63.0f,
                                   -5.0f,
                                   1.0e9f,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity()};
    return values[n % (sizeof values / sizeof values[0])];
}

uint32_t parameterIndexFor(uint32_t n)
{
    static const uint32_t fields[] = {kRingHits, kRingRotation, kRingVelocity, kRingMute};
    if (n % 9 == 0)
        return kParamSwing;
    const uint32_t ring = n % kStressRings;
    return kFirstRingParameter + kParametersPerRing * ring + fields[(n / kStressRings) % 4];
}

constexpr uint32_t kFirstGeneration = 1000001;

struct HandOverCounts {
    uint64_t blocks = 0;
    uint64_t documentsSet = 0;
    uint64_t documentsTaken = 0;
    uint64_t deferredByBusyLock = 0;
    uint64_t parameterWrites = 0;
    uint64_t notesSent = 0;
    uint64_t windowNotesPlayed = 0;
    uint64_t ringNotesPlayed = 0;
    uint64_t stateReads = 0;
    uint64_t tornStates = 0;
    uint64_t tornNotes = 0;
    uint64_t eventsOutOfBlock = 0;
    uint64_t eventsOutOfOrder = 0;
    uint64_t badReads = 0;
    uint64_t allocations = 0;
};

// What one block wrote, in fixed storage so that collecting it allocates nothing.
struct BlockOutput {
    struct Event {
        bool incoming;
        uint32_t frame;
        uint8_t status, data1, data2;
    };
    Event events[kMaxOutputEvents + 8];
    uint32_t count = 0;
};

struct IncomingEvent {
    uint32_t frame;
    uint8_t bytes[3];
};

struct StressCase {
    const char* name;
    int writers;
    int readers;
};

void PrintTo(const StressCase& c, std::ostream* out) { *out << c.name; }

class StateHandOverStress : public ::testing::TestWithParam<StressCase> { };

TEST_P(StateHandOverStress, AudioNeverWaitsNeverPlaysATornStateAndNeverAllocates)
{
    const StressCase& c = GetParam();
    auto engine = std::make_unique<RotanovaEngine>();
    engine->setRandomState(7);
    engine->activate();
    // A stress document from the first block on, so every note played is checkable.
    engine->setState("engine", engineValue(kFirstGeneration).c_str());
    engine->takeOverState();

    std::atomic<bool> stop{false};
    std::atomic<uint32_t> lastCompleted{0}; // generation whose setState returned (one writer only)
    std::atomic<uint64_t> documentsSet{0}, parameterWrites{0}, notesSent{0}, stateReads{0}, badReads{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < c.writers; ++w) {
        threads.emplace_back([&, w] {
            // Writer w owns the generations congruent to w + 1 modulo the writer count.
            uint32_t g = static_cast<uint32_t>(w + 1);
            uint32_t n = static_cast<uint32_t>(w);
            while (!stop.load(std::memory_order_relaxed)) {
                engine->setState("engine", engineValue(g).c_str());
                if (c.writers == 1)
                    lastCompleted.store(g, std::memory_order_release);
                documentsSet.fetch_add(1, std::memory_order_relaxed);
                for (int k = 0; k < 4; ++k, ++n) {
                    engine->setParameterValue(parameterIndexFor(n), parameterValueFor(n));
                    parameterWrites.fetch_add(1, std::memory_order_relaxed);
                }
                const std::string note = std::to_string(kFirstWindowNote + n % 8);
                engine->setState("note", (note + " " + std::to_string(1 + n % 126)).c_str());
                engine->setState("note", (note + " 0").c_str());
                notesSent.fetch_add(2, std::memory_order_relaxed);
                engine->setState("ui", uiValue(g).c_str());
                g += static_cast<uint32_t>(c.writers);
            }
        });
    }
    for (int r = 0; r < c.readers; ++r) {
        threads.emplace_back([&] {
            auto read = std::make_unique<EngineState>();
            while (!stop.load(std::memory_order_relaxed)) {
                const std::string document = base64Decode(engine->getState("engine").c_str());
                const bool whole = parseEngineDocument(document, *read) && stressTear(*read) == nullptr;
                const bool uiWhole = isWholeUiValue(engine->getState("ui"));
                const bool noteEmpty = engine->getState("note").empty() && engine->getState("preview").empty();
                for (uint32_t i = 0; i < kParameterCount; ++i)
                    (void)engine->parameterValue(i);
                if (!whole || !uiWhole || !noteEmpty)
                    badReads.fetch_add(1, std::memory_order_relaxed);
                stateReads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    // The audio thread: blocks of varying size under a playing host, a little
    // incoming MIDI in each, everything checked against the state it played.
    HandOverCounts counts;
    SoundingNotes sounding;
    auto output = std::make_unique<BlockOutput>();
    const uint32_t blockSizes[] = {1, 64, 256, 1024, 3};
    double beat = 0.0;
    uint32_t previousGeneration = kFirstGeneration;
    const auto deadline = std::chrono::steady_clock::now() + stressDuration();
    const uint64_t allocationsBefore = countedAllocations();
    while (std::chrono::steady_clock::now() < deadline) {
        const uint32_t frames = blockSizes[counts.blocks % 5];
        const uint32_t completedBefore = lastCompleted.load(std::memory_order_acquire);
        HostTime time;
        time.playing = true;
        time.bbtValid = true;
        time.bar = static_cast<int32_t>(std::floor(beat / 4.0)) + 1;
        time.beat = static_cast<int32_t>(std::floor(beat)) % 4 + 1;
        time.tick = (beat - std::floor(beat)) * 1920.0;
        time.beatsPerMinute = 150.0;
        const IncomingEvent incoming[2] = {{0, {0xB0, 1, 2}}, {frames - 1, {0xB0, 3, 4}}};
        output->count = 0;
        {
            CountedScope audioThread;
            engine->run(
                time, 48000.0, frames, incoming, 2,
                [&](const IncomingEvent& in) {
                    output->events[output->count++] = {true, in.frame, in.bytes[0], in.bytes[1], in.bytes[2]};
                },
                [&](const OutputEvent& e) {
                    output->events[output->count++] = {false, e.frame, e.status, e.data1, e.data2};
                });
        }
        beat += frames * 150.0 / (48000.0 * 60.0);
        ++counts.blocks;

        const EngineState& live = engine->liveState();
        const uint32_t generation = live.melody.seed;
        if (generation != previousGeneration)
            ++counts.documentsTaken;
        previousGeneration = generation;
        if (stressTear(live) != nullptr)
            ++counts.tornStates;
        if (c.writers == 1 && completedBefore != 0 && generation != completedBefore
            && (generation < completedBefore || generation == kFirstGeneration))
            ++counts.deferredByBusyLock;

        for (uint32_t i = 0; i < output->count; ++i) {
            const auto& e = output->events[i];
            if (e.frame >= frames)
                ++counts.eventsOutOfBlock;
            if (i > 0 && output->events[i - 1].frame > e.frame)
                ++counts.eventsOutOfOrder;
            if (e.incoming)
                continue;
            const bool noteOn = (e.status & 0xF0) == 0x90 && e.data2 > 0;
            if (e.data1 >= kFirstWindowNote) {
                if (noteOn)
                    ++counts.windowNotesPlayed;
                if ((e.status & 15) != live.channel - 1)
                    ++counts.tornNotes;
                continue;
            }
            if (noteOn)
                ++counts.ringNotesPlayed;
            if (e.data1 / 8 != (e.status & 15))
                ++counts.tornNotes;
            sounding.take(e.status, e.data1, e.data2);
        }
    }
    counts.allocations = countedAllocations() - allocationsBefore;
    stop.store(true);
    for (auto& t : threads)
        t.join();

    // After the writers are done, the last document arrives whole in the next block with
    // every value the host set standing over it, before or after it came, and a stop ends
    // every note.
    const uint32_t last = kFirstGeneration + 2;
    engine->setParameterValue(kFirstRingParameter + kRingHits, 1.0f);
    engine->setState("engine", engineValue(last).c_str());
    engine->setParameterValue(kFirstRingParameter + kRingRotation, 2.0f);
    // One more block, its ring notes followed as before.
    auto runFollowed = [&](bool hostPlays) {
        HostTime time;
        time.playing = hostPlays;
        const uint32_t count = engine->prepareBlock(time, 48000.0, 64);
        for (uint32_t i = 0; i < count; ++i) {
            const OutputEvent& e = engine->outputEvents()[i];
            if (e.data1 < kFirstWindowNote)
                sounding.take(e.status, e.data1, e.data2);
        }
        engine->finishBlock();
    };
    runFollowed(true);
    auto expected = std::make_unique<EngineState>();
    fillStressState(last, *expected);
    // The host's values are the writers' last ones for every parameter they moved; a value
    // the host never set reads as the document's and changes nothing.
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        const float value = engine->parameterValue(i);
        if (isHostParameter(i) && parameterChangesState(*expected, i, value))
            applyParameter(*expected, i, value);
    }
    EXPECT_EQ(expected->rings[0].hits, 1);
    EXPECT_EQ(expected->rings[0].rotation, 2);
    EXPECT_EQ(writeEngineDocument(engine->liveState()), writeEngineDocument(*expected));
    runFollowed(false);

    counts.documentsSet = documentsSet.load();
    counts.parameterWrites = parameterWrites.load();
    counts.notesSent = notesSent.load();
    counts.stateReads = stateReads.load();
    counts.badReads = badReads.load();
    // With several writers a document can be replaced before it is due, so blocks that
    // waited for a busy lock are only counted with one writer.
    const std::string deferred = c.writers == 1 ? std::to_string(counts.deferredByBusyLock) : "not counted";
    std::printf(
        "[hand-over %s] blocks %llu, documents set %llu, taken by the audio thread %llu, "
        "blocks that found the lock busy and went on %s, parameter writes %llu, window notes sent %llu / played %llu, "
        "ring notes played %llu, state reads %llu, audio-thread allocations %llu\n",
        c.name, (unsigned long long)counts.blocks, (unsigned long long)counts.documentsSet,
        (unsigned long long)counts.documentsTaken, deferred.c_str(), (unsigned long long)counts.parameterWrites,
        (unsigned long long)counts.notesSent, (unsigned long long)counts.windowNotesPlayed,
        (unsigned long long)counts.ringNotesPlayed, (unsigned long long)counts.stateReads,
        (unsigned long long)counts.allocations);
    RecordProperty("documentsTaken", static_cast<int>(counts.documentsTaken));
    RecordProperty("deferredByBusyLock", static_cast<int>(counts.deferredByBusyLock));

    EXPECT_GT(counts.documentsSet, 0u);
    // A writer that the scheduler starved may have set only a few documents, late; once it
    // has set many, some must have reached the audio thread while it ran.
    if (counts.documentsSet >= 100)
        EXPECT_GT(counts.documentsTaken, 0u) << "documents must reach the audio thread while it runs";
    EXPECT_GT(counts.ringNotesPlayed, 0u) << "the busy settings must play";
    EXPECT_EQ(counts.tornStates, 0u);
    EXPECT_EQ(counts.tornNotes, 0u);
    EXPECT_EQ(counts.eventsOutOfBlock, 0u);
    EXPECT_EQ(counts.eventsOutOfOrder, 0u);
    EXPECT_EQ(counts.badReads, 0u);
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_LE(counts.windowNotesPlayed, counts.notesSent);
    EXPECT_EQ(sounding.count(), 0) << "ring notes still sounding after the stop";
}

INSTANTIATE_TEST_SUITE_P(Threads, StateHandOverStress,
                         ::testing::Values(StressCase{"one writer, one reader", 1, 1},
                                           StressCase{"three writers, three readers", 3, 3}),
                         [](const ::testing::TestParamInfo<StressCase>& info) {
                             return info.param.writers == 1 ? std::string("OneWriterOneReader")
                                                            : std::string("ThreeWritersThreeReaders");
                         });

} // namespace
} // namespace rotanova::test
