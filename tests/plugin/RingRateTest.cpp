// Rings at their own rate: ring step k of every song cycle starts k / rate song steps in
// and plays what song step k plays at rate 1 (the model in RingRateModel.hpp); swing,
// nudge and humanize count in ring steps; a ring's length counts in the cycle as its
// steps over its rate; every ring step of a cycle plays once, even at rate 4 with four
// ratchets on sixteen rings, which the scheduler's fixed lists hold.

#include "RealtimeTestSupport.hpp"
#include "Render.hpp"
#include "RingRateModel.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace rotanova::test {
namespace {

std::unique_ptr<EngineState> fixture(const std::string& name)
{
    std::ifstream file(std::string(ROTANOVA_TEST_SOURCE_DIR) + "/hosts/documents/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto state = std::make_unique<EngineState>();
    EXPECT_TRUE(parseEngineDocument(text.str(), *state)) << name;
    return state;
}

std::vector<model::NoteOn> renderedNoteOns(const EngineState& state, const RenderSettings& settings, int note)
{
    auto engine = std::make_unique<RotanovaEngine>();
    setEngineState(*engine, state);
    engine->setRandomState(1);
    engine->activate();
    std::vector<model::NoteOn> ons;
    for (const RenderedEvent& e : renderEvents(*engine, settings))
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0 && e.data1 == note)
            ons.push_back(model::NoteOn{static_cast<int64_t>(e.frame), e.data1, e.data2});
    std::sort(ons.begin(), ons.end());
    return ons;
}

TEST(RingRate, EveryRateMatchesTheModelBuiltAtRateOne)
{
    auto state = fixture("ring-rates.txt");
    ASSERT_EQ(state->ringCount, static_cast<int>(kRingRateCount));
    ASSERT_EQ(cycleLength(*state), 64) << "the ring at 1/4 makes four bars";
    struct Case {
        double tempo, sampleRate;
        uint32_t block;
        int64_t tolerance;
    };
    // Whole frames for every ring step at 120 BPM; none at 97 BPM and 44.1 kHz.
    for (const Case& c : {Case{120.0, 48000.0, 256, 1}, Case{97.0, 44100.0, 300, 1}}) {
        RenderSettings settings;
        settings.tempo = c.tempo;
        settings.sampleRate = c.sampleRate;
        settings.blockFrames = c.block;
        settings.bars = 8.0; // two cycles
        const double framesPerStep = c.sampleRate * 60.0 / c.tempo / 4.0;
        const auto frames = static_cast<int64_t>(renderFrames(settings));
        for (int r = 0; r < state->ringCount; ++r) {
            const Ring& ring = state->rings[r];
            SCOPED_TRACE("ring " + std::to_string(r) + " at " + std::to_string(ring.rate) + ", "
                         + std::to_string(c.tempo) + " BPM");
            ASSERT_EQ(rateValue(kRingRates[r]), ring.rate) << "one ring for each rate, slowest first";
            ASSERT_TRUE(model::modelHoldsFor(*state, r));
            const auto expected = model::ringNoteOns(*state, r, framesPerStep, frames);
            ASSERT_FALSE(expected.empty());
            std::ostringstream why;
            EXPECT_TRUE(model::sameNoteOns(expected, renderedNoteOns(*state, settings, ring.note), c.tolerance, why))
                << why.str();
        }
    }
}

TEST(RingRate, ARingWhoseStepsDoNotFillTheCycleStartsAgainWithIt)
{
    // 16 song steps hold 21.33 steps at 4/3: steps 0 to 21 play (the last at 15.75), and
    // the next cycle starts at step 0 again, a quarter step later than step 22 would.
    auto state = makeState({makeRing(41, 5, 5)});
    state->rings[0].rate = 4.0 / 3.0;
    ASSERT_EQ(cycleLength(*state), 16);
    EXPECT_EQ(ringStepsPerCycle(state->rings[0], 16), 22);
    std::vector<double> starts;
    for (int64_t step = 0; step < 32; ++step)
        for (const StepEvent& e : stepEvents(*state, step))
            starts.push_back(static_cast<double>(step) + e.offset);
    std::vector<double> expected;
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int k = 0; k < 22; ++k)
            expected.push_back(cycle * 16 + k * 0.75);
    ASSERT_EQ(starts.size(), expected.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i], expected[i], 1e-9) << i;

    RenderSettings settings;
    settings.bars = 2.0;
    const auto frames = static_cast<int64_t>(renderFrames(settings));
    std::ostringstream why;
    EXPECT_TRUE(model::sameNoteOns(model::ringNoteOns(*state, 0, 6000.0, frames), renderedNoteOns(*state, settings, 41),
                                   1, why))
        << why.str();
}

TEST(RingRate, TheRingStepPlayingAtASongStepIsTheLastStartedByThen)
{
    // Ring step k starts k × per / steps song steps into the cycle; before it too, so steps
    // wrapped back from the cycle before round down as well.
    for (const RingRate rate : kRingRates) {
        for (int64_t q = -40; q < 40; ++q) {
            const int64_t k = ringStepPlaying(rate, q);
            EXPECT_LE(k * rate.per, q * rate.steps) << ringRateText(rate) << " at song step " << q;
            EXPECT_GT((k + 1) * rate.per, q * rate.steps) << ringRateText(rate) << " at song step " << q;
        }
        // The last song step of a cycle plays one of the ring steps the cycle has.
        for (const int64_t cycle : {1, 15, 16, 48})
            EXPECT_LT(ringStepPlaying(rate, cycle - 1), ringStepsInCycle(rate, cycle))
                << ringRateText(rate) << " over " << cycle;
    }
}

TEST(RingRate, TheCycleCountsEachRingsStepsOverItsRate)
{
    struct Case {
        int steps;
        double rate;
        int32_t cycle;
    };
    const Case cases[] = {
        {16, 1.0 / 4, 64}, // four bars
        {16, 1.0 / 3, 48}, {16, 1.0 / 2, 32}, {10, 2.0 / 3, 16}, // 15 song steps, one bar
        {16, 2.0 / 3, 32}, // 24 song steps, two bars
        {12, 3.0 / 2, 16}, {64, 4.0, 16},     {5, 4.0, 16},      {64, 4.0 / 3, 48}, {64, 0.7, 64}, // not a rate: as 1
    };
    for (const Case& c : cases) {
        auto state = makeState({makeRing(36, 1, c.steps), makeRing(38, 1, 16)});
        state->rings[0].rate = c.rate;
        EXPECT_EQ(cycleLength(*state), c.cycle) << c.steps << " steps at " << c.rate;
    }
}

TEST(RingRate, SwingNudgeAndHumanizeCountInRingSteps)
{
    struct Offset {
        int64_t step;
        double offset;
        double length;
    };
    struct Case {
        const char* what;
        double rate, swing, nudge;
        std::vector<Offset> expected; // every note that starts in song steps 0, 1 and 15
    };
    const Case cases[] = {
        // Ring steps start at k / 2; even ones half a ring step early, odd ones on time.
        {"rate 2, nudge -1/2, swing 1/2",
         2.0,
         0.5,
         -0.5,
         {{0, 0.5, 0.45}, {0, 0.75, 0.45}, {1, 0.5, 0.45}, {1, 0.75, 0.45}, {15, 0.5, 0.45}, {15, 0.75, 0.45}}},
        // Ring step 0 of the next cycle, a quarter song step early, plays in song step 15.
        {"rate 2, nudge -1/2",
         2.0,
         0.0,
         -0.5,
         {{0, 0.25, 0.45}, {0, 0.75, 0.45}, {1, 0.25, 0.45}, {1, 0.75, 0.45}, {15, 0.25, 0.45}, {15, 0.75, 0.45}}},
        // Ring steps two song steps long: step 0 at 1, step 1 (odd) at 4, and the last (23,
        // odd) of the cycle before two song steps late, on this cycle's first.
        {"rate 1/2, nudge 1/2, swing 1/2", 0.5, 0.5, 0.5, {{0, 0.0, 1.8}, {1, 0.0, 1.8}}},
        // Odd ring steps half a ring step late: ring step 1 on song step 1 exactly.
        {"rate 3/2, swing 1/2", 1.5, 0.5, 0.0, {{0, 0.0, 0.6}, {1, 0.0, 0.6}, {1, 1.0 / 3, 0.6}, {15, 2.0 / 3, 0.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring ring = makeRing(36, 24, 24);
        ring.rate = c.rate;
        ring.nudge = c.nudge;
        auto state = makeState({ring});
        state->swing = c.swing;
        ASSERT_EQ(cycleLength(*state), c.rate == 0.5 ? 48 : 16);
        std::vector<Offset> found;
        for (int64_t step : {0, 1, 15})
            for (const StepEvent& e : stepEvents(*state, step))
                found.push_back({step, e.offset, e.length});
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].step, c.expected[i].step) << i;
            EXPECT_NEAR(found[i].offset, c.expected[i].offset, 1e-9) << i;
            EXPECT_NEAR(found[i].length, c.expected[i].length, 1e-9) << i;
        }
    }

    // Humanize of 1/4 ring step is an eighth of a song step at rate 2.
    Ring ring = makeRing(36, 1, 16);
    ring.rate = 2.0;
    ring.humanize = 0.25;
    auto state = makeState({ring});
    double earliest = 1.0, latest = 0.0;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        uint32_t randomState = seed;
        const auto events = stepEvents(*state, 0, randomState);
        ASSERT_EQ(events.size(), 1u);
        earliest = std::min(earliest, events[0].offset);
        latest = std::max(latest, events[0].offset);
    }
    EXPECT_EQ(earliest, 0.0);
    EXPECT_LE(latest, 0.125);
    EXPECT_GT(latest, 0.12);
}

TEST(RingRate, EveryRingStepOfACyclePlaysOnceWhateverSwingAndNudge)
{
    // Sixteen rings of four ratchets with a hit on every step: over one cycle each ring
    // step's four sub-hits appear once, in one song step, which never holds more than
    // the step's event array.
    for (const RingRate& rate : kRingRates)
        for (double swing : {0.0, 0.25, 0.5})
            for (double nudge : {-0.5, -0.2, 0.0, 0.3, 0.5}) {
                auto state = makeState({});
                for (int r = 0; r < kMaxRings; ++r) {
                    Ring ring = makeRing(36 + r, 16, 16);
                    ring.ratchet = 4;
                    ring.rate = rateValue(rate);
                    ring.nudge = r % 2 == 0 ? nudge : -nudge;
                    state->rings[state->ringCount++] = ring;
                }
                state->swing = swing;
                const int64_t cycle = cycleLength(*state);
                const int64_t ringSteps = ringStepsPerCycle(state->rings[0], cycle);
                std::size_t total = 0, most = 0;
                for (int64_t step = 0; step < cycle; ++step) {
                    const std::size_t n = stepEvents(*state, step).size();
                    total += n;
                    most = std::max(most, n);
                }
                EXPECT_EQ(total, static_cast<std::size_t>(kMaxRings * 4 * ringSteps))
                    << ringRateText(rate) << ", swing " << swing << ", nudge " << nudge;
                EXPECT_LE(most, static_cast<std::size_t>(kMaxStepEvents));
            }
}

TEST(RingRate, SixteenRingsAtRateFourWithFourRatchetsLoseNoHitInTheScheduler)
{
    // 256 notes a song step, each 300 frames long and 375 apart, at 120 BPM: in blocks up to
    // 4096 frames (two thirds of a step) every one is sent, and the pending list keeps its room.
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(36 + r, 16, 16);
        ring.ratchet = 4;
        ring.rate = 4.0;
        state->rings[state->ringCount++] = ring;
    }
    for (uint32_t block : {64u, 512u, 4096u}) {
        SCOPED_TRACE("blocks of " + std::to_string(block));
        auto scheduler = std::make_unique<NoteScheduler>();
        scheduler->reset();
        uint32_t randomState = 1;
        OutputEvent out[kMaxOutputEvents];
        TransportInfo t;
        t.running = true;
        t.frames = block;
        const uint64_t frames = 2 * 16 * 6000; // two bars
        uint64_t ons = 0;
        uint32_t mostPending = 0, mostOut = 0;
        for (uint64_t start = 0; start < frames; start += block) {
            t.beat = static_cast<double>(start) / 24000.0;
            const uint32_t n = scheduler->scheduleBlock(*state, t, randomState, out, kMaxOutputEvents);
            mostOut = std::max(mostOut, n);
            mostPending = std::max(mostPending, scheduler->pendingCount());
            for (uint32_t i = 0; i < n; ++i)
                ons += (out[i].status & 0xF0) == 0x90 && start + out[i].frame < frames ? 1 : 0;
        }
        EXPECT_EQ(ons, 16u * 4 * 4 * 32) << "every sub-hit of every ring step";
        EXPECT_LT(mostOut, kMaxOutputEvents);
        EXPECT_LT(mostPending, kMaxPendingEntries / 2);
    }
}

} // namespace
} // namespace rotanova::test
