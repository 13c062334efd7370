// Rendering one document with one seed at block sizes 1, 31, 64, 512 and 4096
// frames gives the same MIDI at the same frames: steps are generated in step
// order whatever the blocks, and every entry is sent at the frame its time falls in.

#include "Render.hpp"
#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace rotanova::test {
namespace {

std::vector<RenderedEvent> render(const EngineState* state, uint32_t seed, RenderSettings settings)
{
    auto engine = std::make_unique<RotanovaEngine>();
    if (state != nullptr)
        setEngineState(*engine, *state);
    engine->setRandomState(seed);
    engine->activate();
    return renderEvents(*engine, settings);
}

// The scheduler sends an entry when its time lies before the horizon, a hundredth of a
// frame before the block's end, at frame floor(position + 0.000001). An entry whose
// position lies in that last hundredth of a frame (reached only by humanize or by
// tempos whose steps are not whole frames) is sent at frame 0 of the next block
// when a block ends right after it, and at the frame it lies in otherwise: one
// frame later, and only where a block starts. `horizonShifts` allows exactly that.
void expectSameAtEveryBlockSize(const EngineState* state, uint32_t seed, RenderSettings settings,
                                bool horizonShifts = false)
{
    settings.blockFrames = 64;
    const auto reference = render(state, seed, settings);
    ASSERT_GT(countNotes(reference), 8u);
    for (const uint32_t block : {1u, 31u, 512u, 4096u}) {
        settings.blockFrames = block;
        const auto events = render(state, seed, settings);
        // The render ends with a stopped block whose releases sit at the end frame,
        // whatever the block size.
        ASSERT_EQ(events.size(), reference.size()) << "block " << block;
        for (size_t i = 0; i < events.size(); ++i) {
            const RenderedEvent& a = reference[i];
            const RenderedEvent& b = events[i];
            bool sameFrame = a.frame == b.frame;
            if (!sameFrame && horizonShifts) {
                const bool laterHere = b.frame == a.frame + 1 && b.frame % block == 0;
                const bool laterThere = a.frame == b.frame + 1 && a.frame % 64 == 0;
                sameFrame = laterHere || laterThere;
            }
            ASSERT_TRUE(sameFrame && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2)
                << "block " << block << ", event " << i << ": " << b.frame << " " << int(b.status) << " "
                << int(b.data1) << " " << int(b.data2) << " instead of " << a.frame << " " << int(a.status) << " "
                << int(a.data1) << " " << int(a.data2);
        }
    }
}

RenderSettings bars(double n, double tempo = 120.0, double rate = 48000.0)
{
    RenderSettings settings;
    settings.bars = n;
    settings.tempo = tempo;
    settings.sampleRate = rate;
    return settings;
}

TEST(BlockSizeIndependence, DefaultDocument) { expectSameAtEveryBlockSize(nullptr, 7, bars(4)); }

// Swing, nudge across step borders, ratchets, chance, velocity and accent ranges,
// octave jumps, long melodic notes cut on their key, a shared length sequence and a
// ring with its own.
std::unique_ptr<EngineState> busyState()
{
    auto state = makeState({});
    state->drum = 0;
    state->swing = 0.25;
    state->lengths.banks = 1;
    state->lengths.count = 9;
    state->lengths.seq[0] = 16;
    state->lengths.seq[4] = 12;
    state->lengths.seq[8] = 10;
    for (int r = 0; r < 10; ++r) {
        Ring ring = makeRing(40 + 3 * r, 3 + r, 8 + 2 * r, r % 3);
        ring.ratchet = 1 + r % 4;
        ring.chance = 0.55 + 0.04 * r;
        ring.nudge = (r % 3 - 1) * 0.375;
        ring.velocity = 0.3 + 0.05 * r;
        if (r % 2 == 0)
            ring.velocityTo = 1.0;
        if (r % 3 == 0)
            ring.accentTo = 0.6;
        ring.octave = 0.25;
        ring.length = 1 + r % 5;
        if (r == 7) {
            ring.manual = 1;
            ring.lengths.banks = 2;
            ring.lengths.count = 3;
            ring.lengths.seq[2] = 7;
        }
        state->rings[state->ringCount++] = ring;
    }
    return state;
}

TEST(BlockSizeIndependence, BusyRings)
{
    auto state = busyState();
    expectSameAtEveryBlockSize(state.get(), 12345, bars(4));
}

TEST(BlockSizeIndependence, BusyRingsAt44100HzAnd90Bpm)
{
    // Steps of 7350 frames; swing and nudge land on half frames.
    auto state = busyState();
    expectSameAtEveryBlockSize(state.get(), 99, bars(3, 90.0, 44100.0));
}

// The busy rings spread over channels (two of them sharing a key on one channel),
// three of them sending controllers, with and without a rest, one with ratchets.
TEST(BlockSizeIndependence, RingsOnChannelsAndControllers)
{
    auto state = busyState();
    const int channels[] = {0, 2, 2, 10, 0, 16, 3, 3, 0, 9};
    for (int r = 0; r < state->ringCount; ++r)
        state->rings[r].channel = channels[r];
    state->rings[2].note = state->rings[1].note;
    state->rings[3].cc = 74;
    state->rings[3].ccRest = 0;
    state->rings[5].cc = 74;
    state->rings[6].cc = 1;
    state->rings[6].ccRest = 64;
    const auto events = render(state.get(), 2024, bars(4));
    std::set<int> statuses;
    for (const RenderedEvent& e : events)
        statuses.insert(e.status);
    for (const int status : {0x90, 0x91, 0x92, 0x98, 0xB2, 0xB9, 0xBF, 0x80, 0x81})
        EXPECT_EQ(statuses.count(status), 1u) << "status " << status;
    expectSameAtEveryBlockSize(state.get(), 2024, bars(4));
    expectSameAtEveryBlockSize(state.get(), 8, bars(3, 90.0, 44100.0));
}

TEST(BlockSizeIndependence, HumanizedRings)
{
    auto state = makeState({});
    for (int r = 0; r < 4; ++r) {
        Ring ring = makeRing(36 + r, 5 + r, 16);
        ring.humanize = 0.2;
        ring.ratchet = 1 + r;
        state->rings[state->ringCount++] = ring;
    }
    expectSameAtEveryBlockSize(state.get(), 4242, bars(2), true);
}

TEST(BlockSizeIndependence, TempoWhoseStepsAreNotWholeFrames)
{
    expectSameAtEveryBlockSize(nullptr, 5, bars(8, 133.0, 44100.0), true);
}

TEST(BlockSizeIndependence, EvolvingMelody)
{
    auto state = makeState({});
    state->view = EngineView::melody;
    MelodySettings& m = state->melody;
    m.present = 1;
    m.steps = 12;
    m.pulses = 7;
    m.noteSteps = 3;
    m.evolve = 1;
    m.motion = MelodyMotion::random;
    for (int note : {57, 60, 62, 64, 67, 69, 72})
        m.pool[m.poolCount++] = static_cast<int16_t>(note);
    expectSameAtEveryBlockSize(state.get(), 1, bars(4));
}

TEST(BlockSizeIndependence, StartingMidBar)
{
    auto state = busyState();
    RenderSettings settings = bars(2);
    settings.startBeat = 5.5;
    expectSameAtEveryBlockSize(state.get(), 3, settings);
}

} // namespace
} // namespace rotanova::test
