// The cost of the run callback at 48 kHz for 32-, 64- and 512-frame blocks, for the
// default groove and for a worst case, as nanoseconds per block and as the
// real-time factor (audio time processed / CPU time); and the cost of the work a
// host triggers off the audio thread: one takeOverState with a new document
// pending, and parsing and writing the default document.
//
// Goals: worst case at 64-frame blocks at least 1,000 times faster than real time;
// the default groove at least 20,000 times; a block in which nothing is due within
// twice the cost of a run callback that does nothing but read the transport.

#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "Render.hpp"
#include "RotanovaEngine.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace rotanova;

constexpr double kSampleRate = 48000.0;

// Sixteen rings of 64 steps with 64 hits, ratchet 4, humanize, velocity and accent
// ranges, octave jumps, a shared length sequence; played at 300 BPM.
std::unique_ptr<EngineState> worstCase()
{
    auto state = std::make_unique<EngineState>();
    state->drum = 0;
    state->swing = 0.2;
    state->lengths.banks = 8;
    state->lengths.count = 128;
    for (int b = 0; b < 128; b += 3)
        state->lengths.seq[b] = static_cast<int16_t>(5 + b % 60);
    state->ringCount = kMaxRings;
    for (int r = 0; r < kMaxRings; ++r) {
        Ring& ring = state->rings[r];
        ring.note = 30 + 4 * r;
        ring.hits = 64;
        ring.steps = 64;
        ring.rotation = r;
        ring.ratchet = 4;
        ring.humanize = 0.25;
        ring.velocity = 0.3;
        ring.velocityTo = 1.0;
        ring.accent = 0.1;
        ring.accentTo = 0.6;
        ring.octave = 0.5;
        ring.length = 8;
    }
    return state;
}

struct NoIncoming {
    uint32_t frame;
};

void runCallback(benchmark::State& bench, const EngineState* state, double tempo, const char* goal)
{
    const auto frames = static_cast<uint32_t>(bench.range(0));
    auto engine = std::make_unique<RotanovaEngine>();
    if (state != nullptr)
        engine->setState("engine", base64Encode(writeEngineDocument(*state)).c_str());
    engine->setRandomState(1);
    engine->activate();
    RenderSettings host;
    host.tempo = tempo;
    host.sampleRate = kSampleRate;
    uint64_t block = 0;
    uint64_t events = 0;
    for (auto _ : bench) {
        engine->run(
            renderHostTime(host, block * frames), kSampleRate, frames, static_cast<const NoIncoming*>(nullptr), 0,
            [](const NoIncoming&) {}, [&events](const OutputEvent&) { ++events; });
        ++block;
    }
    benchmark::DoNotOptimize(events);
    // Audio seconds per CPU second: the real-time factor.
    bench.counters["realtime_x"]
        = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsIterationInvariantRate);
    bench.counters["events_per_block"]
        = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
    bench.SetLabel(goal);
}

void BM_RunCallback_DefaultGroove(benchmark::State& bench)
{
    runCallback(bench, nullptr, 120.0, "goal: realtime_x >= 20000 (at 64 frames)");
}

void BM_RunCallback_WorstCase(benchmark::State& bench)
{
    const auto state = worstCase();
    runCallback(bench, state.get(), 300.0, "goal: realtime_x >= 1000 (at 64 frames)");
}

BENCHMARK(BM_RunCallback_DefaultGroove)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RunCallback_WorstCase)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kNanosecond);

// The least a run callback can do: read the host's transport into a beat position,
// look whether a new setting waits, and publish the running state. The yardstick
// for a block in which nothing is due.
class BaselineRunCallback {
public:
    void run(const HostTime& time, double sampleRate, uint32_t frames)
    {
        if (statePending_.load(std::memory_order_acquire))
            statePending_.store(false, std::memory_order_release);
        double beat = 0.0;
        if (time.bbtValid) {
            const double unit = time.beatType > 0.0 ? 4.0 / time.beatType : 1.0;
            const double tickTerm = time.ticksPerBeat > 0.0 ? time.tick / time.ticksPerBeat : 0.0;
            beat = unit * ((time.beat - 1.0) + time.beatsPerBar * (time.bar - 1.0) + tickTerm);
        } else {
            beat = static_cast<double>(time.frame) / sampleRate * 2.0;
        }
        end_ = beat + frames * (time.beatsPerMinute / (sampleRate * 60.0));
        running_.store(time.playing ? 1 : 0, std::memory_order_release);
    }
    double end() const { return end_; }

private:
    std::atomic<bool> statePending_{false};
    std::atomic<int32_t> running_{0};
    double end_ = 0.0;
};

// The default groove at 1 BPM: a step lasts 720,000 frames, so all but one block in
// 11,250 (at 64 frames) holds no step boundary, no due note and no incoming event.
constexpr double kIdleTempo = 1.0;

void BM_IdleBlock_Baseline(benchmark::State& bench)
{
    const auto frames = static_cast<uint32_t>(bench.range(0));
    BaselineRunCallback callback;
    RenderSettings host;
    host.tempo = kIdleTempo;
    host.sampleRate = kSampleRate;
    uint64_t block = 0;
    for (auto _ : bench) {
        callback.run(renderHostTime(host, block * frames), kSampleRate, frames);
        benchmark::DoNotOptimize(callback.end());
        ++block;
    }
    bench.SetLabel("a run callback that only reads the transport and looks for a new state");
}

void BM_IdleBlock_RunCallback(benchmark::State& bench)
{
    runCallback(bench, nullptr, kIdleTempo, "goal: within 2x of BM_IdleBlock_Baseline");
}

BENCHMARK(BM_IdleBlock_Baseline)->Arg(64)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_IdleBlock_RunCallback)->Arg(64)->Unit(benchmark::kNanosecond);

// One takeOverState with a new document pending: the copy into the live state and
// the refresh of the parameter values. Only that call is timed.
void BM_TakeOverStateWithNewDocument(benchmark::State& bench)
{
    auto engine = std::make_unique<RotanovaEngine>();
    const std::string document = base64Encode(writeEngineDocument(*worstCase()));
    for (auto _ : bench) {
        engine->setState("engine", document.c_str());
        const auto start = std::chrono::steady_clock::now();
        engine->takeOverState();
        const auto end = std::chrono::steady_clock::now();
        bench.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
// A fixed count: each iteration also parses a document (untimed), which would
// otherwise make the run last minutes.
BENCHMARK(BM_TakeOverStateWithNewDocument)->UseManualTime()->Iterations(20000)->Unit(benchmark::kNanosecond);

// Parsing plus writing the default document, and each alone; and the full state
// write and read of "engine" (with base64) as a host saving or loading a project
// calls them for every instance.
void BM_ParsePlusWriteDefaultDocument(benchmark::State& bench)
{
    auto state = std::make_unique<EngineState>();
    for (auto _ : bench) {
        parseEngineDocument(defaultEngineDocument(), *state);
        std::string text = writeEngineDocument(*state);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ParsePlusWriteDefaultDocument)->Unit(benchmark::kMicrosecond);

void BM_ParseDefaultDocument(benchmark::State& bench)
{
    auto state = std::make_unique<EngineState>();
    for (auto _ : bench) {
        parseEngineDocument(defaultEngineDocument(), *state);
        benchmark::DoNotOptimize(state.get());
    }
}
BENCHMARK(BM_ParseDefaultDocument)->Unit(benchmark::kMicrosecond);

void BM_WriteDefaultDocument(benchmark::State& bench)
{
    auto state = std::make_unique<EngineState>();
    parseEngineDocument(defaultEngineDocument(), *state);
    for (auto _ : bench) {
        std::string text = writeEngineDocument(*state);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteDefaultDocument)->Unit(benchmark::kMicrosecond);

void BM_StateWriteEngineDefault(benchmark::State& bench)
{
    auto engine = std::make_unique<RotanovaEngine>();
    const std::string value = base64Encode(defaultEngineDocument());
    for (auto _ : bench)
        engine->setState("engine", value.c_str());
}
BENCHMARK(BM_StateWriteEngineDefault)->Unit(benchmark::kMicrosecond);

void BM_StateReadEngineDefault(benchmark::State& bench)
{
    auto engine = std::make_unique<RotanovaEngine>();
    for (auto _ : bench) {
        std::string value = engine->getState("engine");
        benchmark::DoNotOptimize(value.data());
    }
}
BENCHMARK(BM_StateReadEngineDefault)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
