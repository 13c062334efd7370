// The audio thread never allocates: this binary replaces the global operator new
// and the C allocation functions with counting ones, and requires zero allocations
// on the audio thread over thousands of run calls with busy settings, documents and
// parameters handed over from another thread, previews and window notes.

#include "FactoryProgramStates.hpp"
#include "FactoryPrograms.hpp"
#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Only the thread that sets this counts: the main thread may allocate freely while
// it hands states over.
thread_local bool countingThisThread = false;
std::atomic<uint64_t> audioThreadAllocations{0};

void noteAllocation()
{
    if (countingThisThread)
        audioThreadAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    noteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
void free(void* pointer) { __libc_free(pointer); }
}

void* operator new(size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (void* p = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { __libc_free(p); }

namespace rotanova::test {
namespace {

TEST(AllocationCounter, SeesAnAllocationOnTheCountingThread)
{
    countingThisThread = true;
    const uint64_t before = audioThreadAllocations.load();
    auto* p = new std::vector<int>(100);
    countingThisThread = false;
    delete p;
    EXPECT_GE(audioThreadAllocations.load() - before, 2u);
    void* raw = std::malloc(10);
    std::free(raw);
}

std::unique_ptr<EngineState> busyState(int variant)
{
    auto state = makeState({});
    state->drum = variant % 2 == 0 ? 0 : 1;
    state->swing = 0.2;
    state->channel = 1 + variant % 16;
    // Notes played in transpose, restart, both, or pass through.
    state->inputTranspose = static_cast<uint8_t>(variant % 2);
    state->inputRestart = static_cast<uint8_t>(variant / 2 % 2);
    state->lengths.count = 5;
    state->lengths.seq[0] = 16;
    state->lengths.seq[4] = 12;
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(30 + r * 4, 64, 64, r);
        ring.ratchet = 4;
        ring.humanize = 0.1;
        ring.velocity = 0.3;
        ring.velocityTo = 1.0;
        ring.accentTo = 0.5;
        ring.octave = 0.5;
        ring.length = 1 + (r + variant) % 16;
        ring.chance = 0.9;
        // Rings at every rate, and in one variant all at the fastest (the most notes a step holds).
        ring.rate = rateValue(kRingRates[variant == 4 ? kRingRateCount - 1 : (r + variant) % kRingRateCount]);
        // Rings on their own channels, and rings that send a controller (some with a rest).
        ring.channel = (r + variant) % 17;
        if ((r + variant) % 4 == 1) {
            ring.cc = (r * 7 + variant) % 120;
            ring.ccRest = r % 2 == 0 ? r * 8 : -1;
        }
        state->rings[state->ringCount++] = ring;
    }
    if (variant % 3 == 2) {
        state->view = EngineView::melody;
        state->melody.present = 1;
        state->melody.steps = 128;
        state->melody.pulses = 77;
        state->melody.evolve = 1;
        state->melody.noteSteps = 5;
        for (int n = 0; n < 100; ++n)
            state->melody.pool[state->melody.poolCount++] = static_cast<int16_t>(20 + n);
    }
    return state;
}

TEST(AudioThread, RunNeverAllocates)
{
    auto engine = std::make_unique<RotanovaEngine>();
    engine->activate();
    setEngineState(*engine, *busyState(0));

    // The "main thread": documents, parameters, previews and auditioned notes while
    // the audio thread runs.
    std::atomic<bool> done{false};
    std::atomic<int> handed{0};
    std::thread host([&] {
        std::vector<std::string> documents;
        for (int v = 0; v < 6; ++v)
            documents.push_back(base64Encode(writeEngineDocument(*busyState(v))));
        int i = 0;
        while (!done.load()) {
            engine->setState("engine", documents[i % documents.size()].c_str());
            engine->setParameterValue(static_cast<uint32_t>(4 + i % 96), static_cast<float>(i % 7));
            engine->setParameterValue(0, static_cast<float>(i % 5) * 0.1f);
            engine->setState("note", (std::to_string(40 + i % 40) + " " + std::to_string(i % 3 * 60)).c_str());
            engine->setState("preview", i % 4 == 0 ? "1" : "0");
            (void)engine->getState("engine");
            handed.fetch_add(1);
            ++i;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    // Incoming MIDI with the framework's members, so its notes steer: more note-ons
    // than a block keeps, note-offs (some as note-ons of velocity 0) and controllers.
    struct MidiInput {
        uint32_t frame;
        uint32_t size;
        uint8_t data[4];
    };
    std::vector<MidiInput> incoming;
    for (uint32_t i = 0; i < 600; ++i) {
        const uint8_t kind = i % 3 == 2 ? 0xB0 : (i % 7 == 0 ? 0x80 : 0x90);
        incoming.push_back(MidiInput{i * 4096 / 600,
                                     3,
                                     {static_cast<uint8_t>(kind | i % 16), static_cast<uint8_t>(i % 128),
                                      static_cast<uint8_t>(i % 5 == 0 ? 0 : 1 + i % 127), 0}});
    }
    auto incomingWithin = [&](uint32_t frames) {
        return static_cast<uint32_t>(
            std::count_if(incoming.begin(), incoming.end(), [frames](const MidiInput& e) { return e.frame < frames; }));
    };
    const uint32_t blockSizes[] = {64, 1, 31, 512, 4096, 128};
    uint64_t written = 0;
    double beat = 0.0;
    const uint64_t before = audioThreadAllocations.load();
    countingThisThread = true;
    for (int block = 0; block < 20000; ++block) {
        const uint32_t frames = blockSizes[block % 6];
        HostTime time;
        if (block % 2000 < 1500) {
            time = hostAt(beat, true, 300.0);
            beat += frames * 300.0 / (60.0 * 48000.0);
            if (block % 997 == 0)
                beat = 3.0; // a host loop
        } else {
            time = hostStopped(); // stopped: releases, then previews
        }
        engine->run(
            time, 48000.0, frames, incoming.data(), incomingWithin(frames), [&](const MidiInput&) { ++written; },
            [&](const OutputEvent&) { ++written; });
    }
    countingThisThread = false;
    const uint64_t allocations = audioThreadAllocations.load() - before;
    done.store(true);
    host.join();

    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(written, 100000u);
    EXPECT_GT(handed.load(), 10);
}

// Hosts may load programs on the audio thread (a program change in the MIDI of the
// standalone, a host's program list): the load copies a ready setting.
TEST(AudioThread, LoadingProgramsNeverAllocates)
{
    prepareFactoryProgramStates();
    auto engine = std::make_unique<RotanovaEngine>();
    engine->activate();
    const uint64_t before = audioThreadAllocations.load();
    countingThisThread = true;
    for (uint32_t block = 0; block < 3 * factoryProgramCount(); ++block) {
        engine->loadProgram(block % factoryProgramCount());
        engine->run(
            hostAt(block * 0.25), 48000.0, 512, static_cast<const Incoming*>(nullptr), 0u, [](const Incoming&) {},
            [](const OutputEvent&) {});
    }
    countingThisThread = false;
    EXPECT_EQ(audioThreadAllocations.load() - before, 0u);
}

} // namespace
} // namespace rotanova::test
