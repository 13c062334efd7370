// One whole block through each built module, loaded by our own test hosts the way a
// host loads it (VST3 factory, CLAP entry, LV2 through lilv), with a playing transport:
// the default groove at 120 BPM in 64-frame blocks, as BM_RunCallback_DefaultGroove/64
// runs the engine alone. The difference is what the host, the framework's format
// wrapper and our adapter add to a block.
//
// Counted with callgrind (instructions per block of this run): the engine with our
// adapter takes about 230 (the adapter's share, silence and the transport copy, about
// 70); the rest is the framework's wrapper, which walks all 100 parameters every block
// (VST3 about 3,200, for its output parameter changes; CLAP about 2,250; LV2 about
// 4,600 for its control ports, plus about 1,300 reading the time position object
// twice), and our hosts' own part (LV2 about 650 to write the time position).

#include "ClapPlugin.hpp"
#include "Lv2Plugin.hpp"
#include "Vst3Plugin.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rotanova::hosts;

constexpr double kSampleRate = 48000.0;
constexpr double kTempo = 120.0;

std::unique_ptr<HostedPlugin> createVst3(std::string& error)
{
    std::shared_ptr<Vst3Module> module = Vst3Module::open(vst3BundlePath(), error);
    return module != nullptr ? Vst3Plugin::create(module, error) : nullptr;
}

std::unique_ptr<HostedPlugin> createClap(std::string& error)
{
    std::shared_ptr<ClapModule> module = ClapModule::open(clapModulePath(), error);
    return module != nullptr ? ClapPlugin::create(module, error) : nullptr;
}

std::unique_ptr<HostedPlugin> createLv2(std::string& error) { return Lv2Plugin::create(lv2BundlePath(), error); }

void wholeBlock(benchmark::State& bench, std::unique_ptr<HostedPlugin> (*create)(std::string&))
{
    const auto frames = static_cast<uint32_t>(bench.range(0));
    std::string error;
    std::unique_ptr<HostedPlugin> plugin = create(error);
    if (plugin == nullptr) {
        bench.SkipWithError(("the module could not be loaded: " + error).c_str());
        return;
    }
    plugin->activate(kSampleRate, frames);
    const double beatsPerFrame = kTempo / (60.0 * kSampleRate);
    BlockTransport transport;
    transport.tempo = kTempo;
    transport.sampleRate = kSampleRate;
    transport.frames = frames;
    std::vector<MidiEventLine> events;
    events.reserve(1024);
    uint64_t block = 0;
    uint64_t written = 0;
    for (auto _ : bench) {
        const int64_t frame = static_cast<int64_t>(block * frames);
        transport.beat = static_cast<double>(frame) * beatsPerFrame;
        transport.timelineFrame = frame;
        events.clear();
        plugin->process(transport, events);
        written += events.size();
        ++block;
    }
    bench.counters["realtime_x"]
        = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsIterationInvariantRate);
    bench.counters["events_per_block"]
        = benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
    bench.SetLabel("default groove through our host; compare BM_RunCallback_DefaultGroove/64");
}

void BM_WholeBlock_Vst3(benchmark::State& bench) { wholeBlock(bench, createVst3); }
void BM_WholeBlock_Clap(benchmark::State& bench) { wholeBlock(bench, createClap); }
void BM_WholeBlock_Lv2(benchmark::State& bench) { wholeBlock(bench, createLv2); }

BENCHMARK(BM_WholeBlock_Vst3)->Arg(64)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WholeBlock_Clap)->Arg(64)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_WholeBlock_Lv2)->Arg(64)->Unit(benchmark::kNanosecond);

} // namespace
