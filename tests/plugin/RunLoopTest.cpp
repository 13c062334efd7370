// The run callback as the DPF adapter calls it: transport and preview
// clock, window notes, the merge with incoming MIDI, and the Playhead and Running
// outputs.

#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace rotanova::test {
namespace {

constexpr int kOn = 0x90;
constexpr int kOff = 0x80;

std::unique_ptr<RotanovaEngine> makeEngine(const EngineState* state = nullptr)
{
    auto engine = std::make_unique<RotanovaEngine>();
    engine->setRandomState(1);
    if (state != nullptr)
        setEngineState(*engine, *state);
    engine->activate();
    return engine;
}

std::vector<Midi> ours(const std::vector<Written>& written)
{
    std::vector<Midi> out;
    for (const Written& w : written)
        if (!w.incoming)
            out.push_back(w.midi);
    return out;
}

TEST(RunLoop, PlaysTheDefaultDocumentFromTheHostPosition)
{
    auto engine = makeEngine();
    const auto written = runBlock(*engine, hostAt(0.0), 64);
    // Kick and hi-hat on step 0.
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOn, 36, 127}, {0, kOn, 42, 127}}));
    EXPECT_EQ(engine->runningValue(), 1);
    EXPECT_EQ(engine->playheadValue(), 0);
}

TEST(RunLoop, IncomingEventsComeFirstAtEqualFrames)
{
    auto state = makeState({makeRing(36, 16, 16)});
    auto engine = makeEngine(state.get());
    const std::vector<Incoming> incoming
        = {{0, {0xB0, 1, 2}}, {5999, {0xB0, 3, 4}}, {6000, {0x91, 60, 90}}, {6001, {0x81, 60, 0}}};
    const auto written = runBlock(*engine, hostAt(0.0), 8000, incoming);
    // Ours: step 0 on at 0 and off at 5400, step 1 on at 6000.
    const std::vector<std::pair<bool, uint32_t>> expectedOrder
        = {{true, 0}, {false, 0}, {false, 5400}, {true, 5999}, {true, 6000}, {false, 6000}, {true, 6001}};
    ASSERT_EQ(written.size(), expectedOrder.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].incoming, expectedOrder[i].first) << "event " << i;
        EXPECT_EQ(written[i].midi.frame, expectedOrder[i].second) << "event " << i;
    }
    // Incoming events pass unchanged.
    EXPECT_EQ(written[4].midi, (Midi{6000, 0x91, 60, 90}));
    EXPECT_EQ(written[5].midi, (Midi{6000, kOn, 36, 102}));
}

TEST(RunLoop, IncomingEventsPassThroughWhileStopped)
{
    auto engine = makeEngine();
    const std::vector<Incoming> incoming = {{3, {0x90, 64, 100}}, {7, {0x80, 64, 0}}};
    const auto written = runBlock(*engine, hostStopped(), 64, incoming);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].incoming);
    EXPECT_EQ(written[1].midi, (Midi{7, 0x80, 64, 0}));
    EXPECT_EQ(engine->runningValue(), 0);
    EXPECT_EQ(engine->playheadValue(), -1);
}

TEST(WindowNotes, AuditionedNotesGoOutAtFrameZeroOnTheChannel)
{
    auto state = makeState({makeRing(36, 4, 16)});
    state->channel = 3;
    auto engine = makeEngine(state.get());
    runBlock(*engine, hostStopped(), 64); // takes the document over
    engine->setState("note", "60 100");
    engine->setState("note", "60 0");
    engine->setState("note", "61 300");
    const std::vector<Incoming> incoming = {{0, {0xB2, 7, 100}}};
    const auto written = runBlock(*engine, hostStopped(), 64, incoming);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_TRUE(written[0].incoming);
    EXPECT_EQ(written[1].midi, (Midi{0, 0x92, 60, 100}));
    EXPECT_EQ(written[2].midi, (Midi{0, 0x82, 60, 0}));
    EXPECT_EQ(written[3].midi, (Midi{0, 0x92, 61, 127}));
    // Taken once.
    EXPECT_TRUE(runBlock(*engine, hostStopped(), 64).empty());
}

TEST(WindowNotes, ComeAfterTheScheduledEventsOfFrameZeroAndDoNotSound)
{
    auto state = makeState({makeRing(36, 4, 16)});
    auto engine = makeEngine(state.get());
    engine->setState("note", "70 90");
    const auto written = runBlock(*engine, hostAt(0.0), 64);
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOn, 36, 127}, {0, kOn, 70, 90}}));
    // A stop releases only the scheduled note, not the auditioned one.
    EXPECT_EQ(ours(runBlock(*engine, hostStopped(), 64)), (std::vector<Midi>{{0, kOff, 36, 0}}));
}

TEST(WindowNotes, NotesThatDoNotFitWaitForTheNextBlock)
{
    // Sixteen rings of four ratchets on every step at 300 BPM fill all 512 places.
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(36 + r, 16, 16);
        ring.ratchet = 4;
        state->rings[state->ringCount++] = ring;
    }
    auto engine = makeEngine(state.get());
    engine->setState("note", "100 50");
    engine->setState("note", "101 50");
    const auto full = ours(runBlock(*engine, hostAt(0.0, true, 300.0), 14000));
    EXPECT_EQ(full.size(), kMaxOutputEvents);
    for (const Midi& m : full)
        EXPECT_LT(m.data1, 100);
    const auto next = ours(runBlock(*engine, hostStopped(), 64));
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[next.size() - 2], (Midi{0, kOn, 100, 50}));
    EXPECT_EQ(next.back(), (Midi{0, kOn, 101, 50}));
}

TEST(Preview, PlaysFromBeatZeroWhileStoppedAndHandsOverToTheHost)
{
    auto state = makeState({makeRing(36, 16, 16)});
    auto engine = makeEngine(state.get());
    engine->setState("preview", "1");
    auto written = runBlock(*engine, hostStopped(), 6000);
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOn, 36, 127}, {5400, kOff, 36, 0}}));
    EXPECT_EQ(engine->runningValue(), 2);
    EXPECT_EQ(engine->playheadValue(), 0);
    // The preview clock moves on with the blocks (120 BPM without a host tempo).
    written = runBlock(*engine, hostStopped(), 6000);
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOn, 36, 102}, {5400, kOff, 36, 0}}));
    EXPECT_EQ(engine->playheadValue(), 1);

    // The host starts at bar 3: the preview ends, the scheduler restarts there.
    written = runBlock(*engine, hostAt(8.0), 64);
    EXPECT_EQ(engine->runningValue(), 1);
    EXPECT_FALSE(engine->previewRequested());
    EXPECT_EQ(engine->playheadValue(), 0);
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOn, 36, 127}}));

    // The host stops: the preview flag stays cleared, nothing runs.
    written = runBlock(*engine, hostStopped(), 64);
    EXPECT_EQ(ours(written), (std::vector<Midi>{{0, kOff, 36, 0}}));
    EXPECT_EQ(engine->runningValue(), 0);
    EXPECT_EQ(engine->playheadValue(), -1);
}

TEST(Preview, FollowsTheHostTempoWhenItReportsOne)
{
    auto state = makeState({makeRing(36, 16, 16)});
    auto engine = makeEngine(state.get());
    engine->setState("preview", "1");
    HostTime stopped = hostAt(0.0, false, 60.0);
    // 60 BPM: 24000 frames are half a beat (2 steps; at 120 BPM they would be 4).
    runBlock(*engine, stopped, 24000);
    runBlock(*engine, stopped, 24000);
    EXPECT_EQ(engine->playheadValue(), 2);
    // Ending the preview stops the scheduler and the clock.
    engine->setState("preview", "0");
    runBlock(*engine, stopped, 64);
    EXPECT_FALSE(engine->scheduler().active());
    EXPECT_EQ(engine->runningValue(), 0);
    EXPECT_EQ(engine->playheadValue(), -1);
    // A new preview starts at beat 0 again.
    engine->setState("preview", "1");
    runBlock(*engine, stopped, 64);
    EXPECT_EQ(engine->playheadValue(), 0);
}

TEST(Playhead, PositionOfTheStepTheBlockStartsIn)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->playheadValue(), -1);
    runBlock(*engine, hostAt(5.99), 64);
    // floor(23.96 + 0.000000001) = 23 in a 16-step cycle.
    EXPECT_EQ(engine->playheadValue(), 7);
    runBlock(*engine, hostStopped(), 64);
    EXPECT_EQ(engine->playheadValue(), -1);
}

TEST(HostPosition, BeatTypeAndMissingBarBeatTick)
{
    auto state = makeState({makeRing(36, 16, 16)});
    {
        // 6/8: bar 2 beat 1 is six eighth notes, three quarter notes, in.
        auto engine = makeEngine(state.get());
        HostTime time = hostAt(0.0);
        time.bar = 2;
        time.beat = 1;
        time.tick = 0.0;
        time.beatsPerBar = 6;
        time.beatType = 8;
        runBlock(*engine, time, 64);
        EXPECT_EQ(engine->playheadValue(), 12);
    }
    {
        // Without bar-beat-tick: frame position at 120 BPM.
        auto engine = makeEngine(state.get());
        HostTime time;
        time.playing = true;
        time.bbtValid = false;
        time.frame = 48000; // 1 s = 2 beats = step 8
        runBlock(*engine, time, 64);
        EXPECT_EQ(engine->playheadValue(), 8);
    }
}

TEST(Activation, ResetsTheSchedulerAndTheNextBlockEndsWhatStillSounded)
{
    Ring ring = makeRing(48, 1, 16);
    ring.length = 16;
    auto state = makeState({ring});
    state->drum = 0;
    auto engine = makeEngine(state.get());
    EXPECT_EQ(ours(runBlock(*engine, hostAt(0.0), 64)).size(), 1u);
    engine->activate();
    EXPECT_FALSE(engine->scheduler().active());
    EXPECT_EQ(engine->scheduler().pendingCount(), 0u);
    // Activation itself sends nothing; the note it interrupted must not hang.
    EXPECT_EQ(ours(runBlock(*engine, hostStopped(), 64)), (std::vector<Midi>{{0, 0x80, 48, 0}}));
    EXPECT_TRUE(runBlock(*engine, hostStopped(), 64).empty());
}

TEST(RunLoopHandOver, NewDocumentWhileRunningKeepsPendingNotesAndDoesNotRestart)
{
    Ring ring = makeRing(48, 1, 16);
    ring.length = 2; // 1.8 steps
    auto state = makeState({ring});
    state->drum = 0;
    auto engine = makeEngine(state.get());
    EXPECT_EQ(ours(runBlock(*engine, hostAt(0.0), 4800)), (std::vector<Midi>{{0, kOn, 48, 127}}));
    // A new document (another note, channel 2) arrives between blocks.
    auto next = makeState({makeRing(50, 16, 16)});
    next->channel = 2;
    setEngineState(*engine, *next);
    const auto written = ours(runBlock(*engine, hostAt(0.2), 24000));
    // The old note ends on its own channel at 1.8 steps; the new rings play from
    // the next step generated (step 1) on channel 2.
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], (Midi{6000 - 4800, 0x91, 50, 102}));
    EXPECT_EQ(written[1], (Midi{10800 - 4800, kOff, 48, 0}));
    EXPECT_EQ(written[2], (Midi{11400 - 4800, 0x81, 50, 0}));
}

TEST(RunLoopHandOver, ParameterChangeAppliesFromTheNextBlock)
{
    auto engine = makeEngine();
    runBlock(*engine, hostAt(0.0), 64);
    // Mute ring 1 (the kick): parameter 4 + 5.
    engine->setParameterValue(9, 1.0f);
    const auto written = ours(runBlock(*engine, hostAt(64 / 24000.0), 24000));
    for (const Midi& m : written)
        if ((m.status & 0xF0) == kOn)
            EXPECT_NE(m.data1, 36) << m;
    EXPECT_FALSE(written.empty());
}

} // namespace
} // namespace rotanova::test
