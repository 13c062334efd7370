// The note scheduler — restarts, releases, cuts, due entries at block
// ends, late notes, and its fixed capacities.

#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace rotanova::test {
namespace {

constexpr int kOn = 0x90;
constexpr int kOff = 0x80;

// A scheduler with its random state and output array, driven block by block.
struct Rig {
    std::unique_ptr<NoteScheduler> scheduler = std::make_unique<NoteScheduler>();
    uint32_t randomState = 1;
    OutputEvent out[kMaxOutputEvents];

    Rig() { scheduler->reset(); }

    std::vector<Midi> block(const EngineState& state, double beat, uint32_t frames, bool running = true,
                            double tempo = 120.0, double sampleRate = 48000.0)
    {
        TransportInfo t;
        t.running = running;
        t.beat = beat;
        t.tempo = tempo;
        t.sampleRate = sampleRate;
        t.frames = frames;
        const uint32_t n = scheduler->scheduleBlock(state, t, randomState, out, kMaxOutputEvents);
        return toMidi(out, n);
    }
};

// At 120 BPM and 48 kHz a beat is 24000 frames and a step (16 per bar) 6000.
constexpr double kBeatFrames = 24000.0;

std::vector<uint32_t> noteOnFrames(const std::vector<Midi>& events)
{
    std::vector<uint32_t> frames;
    for (const Midi& m : events)
        if ((m.status & 0xF0) == kOn)
            frames.push_back(m.frame);
    return frames;
}

TEST(SchedulerStart, FirstRunningBlockRestartsAtTheStepBefore)
{
    Rig rig;
    auto state = makeState({makeRing(36, 4, 16)});
    EXPECT_FALSE(rig.scheduler->active());
    EXPECT_EQ(rig.scheduler->currentStep(), -1);
    const auto events = rig.block(*state, 0.0, 64);
    EXPECT_TRUE(rig.scheduler->active());
    EXPECT_LT(rig.scheduler->acceptFrom(), 0.0);
    EXPECT_GT(rig.scheduler->acceptFrom(), -0.000001);
    // Steps -1 and 0 were generated; step 1 starts after this block.
    EXPECT_EQ(rig.scheduler->nextStep(), 1);
    EXPECT_EQ(rig.scheduler->currentStep(), 0);
    EXPECT_EQ(events, (std::vector<Midi>{{0, kOn, 36, 127}}));
}

TEST(SchedulerStart, EarlyHitOfStepZeroFromStepMinusOneIsDropped)
{
    Rig rig;
    Ring ring = makeRing(36, 4, 16);
    ring.nudge = -0.25;
    auto state = makeState({ring});
    // Two beats: position 0 (emitted by step -1 before the start) is dropped; the
    // hits at positions 4 and 8 start a quarter step early.
    const auto events = rig.block(*state, 0.0, 48000);
    EXPECT_EQ(noteOnFrames(events), (std::vector<uint32_t>{22500, 46500}));
}

TEST(SchedulerTiming, HitOfStepOneIsSentAtFrame6000OrInTheBlockThatHoldsIt)
{
    auto state = makeState({makeRing(36, 16, 16)});
    {
        Rig rig;
        EXPECT_EQ(noteOnFrames(rig.block(*state, 0.0, 8000)), (std::vector<uint32_t>{0, 6000}));
    }
    {
        // A note due exactly at the end of a block goes to frame 0 of the next.
        Rig rig;
        EXPECT_EQ(noteOnFrames(rig.block(*state, 0.0, 6000)), (std::vector<uint32_t>{0}));
        const auto next = rig.block(*state, 0.25, 6000);
        EXPECT_EQ(next.front(), (Midi{0, kOn, 36, 102}));
    }
}

TEST(SchedulerTiming, DueEntriesAreSentAtTheirFramesAcrossBlocks)
{
    // Note-off of step 0 at 0.9 steps = frame 5400, inside the second 4096-frame block.
    Rig rig;
    auto state = makeState({makeRing(36, 1, 16)});
    EXPECT_EQ(rig.block(*state, 0.0, 4096), (std::vector<Midi>{{0, kOn, 36, 127}}));
    EXPECT_EQ(rig.block(*state, 4096 / kBeatFrames, 4096), (std::vector<Midi>{{5400 - 4096, kOff, 36, 0}}));
}

TEST(SchedulerKeys, SoundingNoteIsCutBeforeTheSameKeyStartsAgain)
{
    // A melodic ring with length 4 hitting every 2 steps: 3.6-step notes, 2 apart.
    Rig rig;
    Ring ring = makeRing(48, 8, 16);
    ring.length = 4;
    ring.accent = 0.0;
    auto state = makeState({ring});
    state->drum = 0;
    const auto events = rig.block(*state, 0.0, 48000);
    const std::vector<Midi> expected
        = {{0, kOn, 48, 127},     {12000, kOff, 48, 0}, {12000, kOn, 48, 127}, {24000, kOff, 48, 0},
           {24000, kOn, 48, 127}, {36000, kOff, 48, 0}, {36000, kOn, 48, 127}};
    // The cut notes' own note-offs (at 21600, 33600, 45600) are not sent.
    EXPECT_EQ(events, expected);
}

TEST(SchedulerKeys, NoteOffDueWithANoteOnOfTheSameKeyComesFirst)
{
    // Ring 0 starts 0.9 steps late, exactly when ring 1's note (0.9 steps) ends;
    // ring 0's entries come first in the pending list.
    Rig rig;
    Ring late = makeRing(36, 1, 16);
    late.nudge = 0.9;
    auto state = makeState({late, makeRing(36, 1, 16)});
    const auto events = rig.block(*state, 0.0, 24000);
    const std::vector<Midi> expected
        = {{0, kOn, 36, 127}, {5400, kOff, 36, 0}, {5400, kOn, 36, 127}, {10800, kOff, 36, 0}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(rig.scheduler->soundingNote(0, 36), 0u);
}

TEST(SchedulerRestart, JumpOfMoreThanTwoHundredthsReleasesAndRestarts)
{
    Rig rig;
    Ring ring = makeRing(48, 1, 16);
    ring.length = 16; // sounds 14.4 steps
    auto state = makeState({ring});
    state->drum = 0;
    EXPECT_EQ(rig.block(*state, 0.0, 4800), (std::vector<Midi>{{0, kOn, 48, 127}}));
    // Within 0.02 beats of where the block ended: no restart.
    const double end = 4800 / kBeatFrames;
    EXPECT_TRUE(rig.block(*state, end + 0.015, 4800).empty());
    EXPECT_NE(rig.scheduler->soundingNote(0, 48), 0u);
    // The host loops back from bar 5 to bar 1 (here: a relocation to beat 16).
    const auto events = rig.block(*state, 16.0, 4800);
    EXPECT_EQ(events, (std::vector<Midi>{{0, kOff, 48, 0}, {0, kOn, 48, 127}}));
    EXPECT_EQ(rig.scheduler->nextStep(), 65);
    EXPECT_EQ(rig.scheduler->currentStep(), 64);
}

TEST(SchedulerRestart, JumpDropsEveryPendingEntry)
{
    Rig rig;
    auto state = makeState({makeRing(36, 16, 16)});
    rig.block(*state, 0.0, 100);
    EXPECT_GT(rig.scheduler->pendingCount(), 0u);
    // Relocate to beat 0.5 (step 2): the note of step 0 is released at frame 0 and
    // its pending note-off dropped; generation restarts at step 1, whose hit lies
    // before acceptFrom, so the first new note is step 2's, at frame 0.
    const auto events = rig.block(*state, 0.5, 100);
    EXPECT_EQ(events, (std::vector<Midi>{{0, kOff, 36, 0}, {0, kOn, 36, 102}}));
}

TEST(SchedulerStop, ReleasesEverySoundingNoteOnceThenIdles)
{
    Rig rig;
    Ring a = makeRing(48, 1, 16);
    a.length = 16;
    Ring b = makeRing(52, 1, 16);
    b.length = 16;
    auto state = makeState({a, b});
    state->drum = 0;
    state->channel = 10;
    EXPECT_EQ(rig.block(*state, 0.0, 512).size(), 2u);
    const auto released = rig.block(*state, 0.0, 512, false);
    EXPECT_EQ(released, (std::vector<Midi>{{0, 0x89, 48, 0}, {0, 0x89, 52, 0}}));
    EXPECT_FALSE(rig.scheduler->active());
    EXPECT_EQ(rig.scheduler->currentStep(), -1);
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
    EXPECT_TRUE(rig.block(*state, 0.0, 512, false).empty());
}

TEST(SchedulerStop, ResetForgetsSoundingNotesWithoutSending)
{
    Rig rig;
    Ring a = makeRing(48, 1, 16);
    a.length = 16;
    auto state = makeState({a});
    state->drum = 0;
    rig.block(*state, 0.0, 512);
    rig.scheduler->reset();
    EXPECT_FALSE(rig.scheduler->active());
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
    EXPECT_TRUE(rig.block(*state, 0.0, 512, false).empty());
}

TEST(SchedulerCatchUp, MoreStepsPerBeatCatchUpAt256StepsPerBlockWithLateNotesAtFrameZero)
{
    Rig rig;
    auto state = makeState({makeRing(36, 16, 16)});
    state->stepsPerBar = 4; // one step per beat
    double beat = 0.0;
    for (int i = 0; i < 80; ++i, beat += 0.5)
        rig.block(*state, beat, 12000);
    ASSERT_EQ(rig.scheduler->nextStep(), 40);
    // 64 steps per bar: step 40 is now at beat 2.5, long past; the scheduler
    // generates at most 256 steps per block and sends what is due at frame 0.
    state->stepsPerBar = 64;
    for (int block = 1; block <= 2; ++block, beat += 64 / kBeatFrames) {
        const auto events = rig.block(*state, beat, 64);
        EXPECT_EQ(rig.scheduler->nextStep(), 40 + block * kMaxStepsPerBlock);
        ASSERT_FALSE(events.empty());
        for (const Midi& m : events)
            EXPECT_EQ(m.frame, 0u);
    }
    // The third block reaches the position: steps up to beat 40 + 192 frames.
    rig.block(*state, beat, 64);
    EXPECT_EQ(rig.scheduler->nextStep(), 641);
}

TEST(SchedulerCapacity, PendingListNeverOverflowsAndKeepsPairs)
{
    // Sixteen melodic rings of 180-step notes on every step (a hand-made length; the
    // reader stops at 64) would keep 2880 entries pending.
    Rig rig;
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(40 + r, 16, 16);
        ring.length = 200;
        state->rings[state->ringCount++] = ring;
    }
    state->drum = 0;
    double beat = 0.0;
    for (int i = 0; i < 200; ++i, beat += 4096 / kBeatFrames) {
        rig.block(*state, beat, 4096);
        const uint32_t pending = rig.scheduler->pendingCount();
        EXPECT_LE(pending, kMaxPendingEntries);
        uint32_t ons = 0;
        for (uint32_t k = 0; k < pending; ++k)
            ons += rig.scheduler->pending(k).on;
        EXPECT_LE(ons, pending - ons) << "a pending note-on without its note-off";
    }
    EXPECT_GE(rig.scheduler->pendingCount(), kMaxPendingEntries - 100);
}

TEST(SchedulerCapacity, OutputIsLimitedTo512AndTheKeyTableKeepsCount)
{
    // Sixteen drum rings of four ratchets on every step at 300 BPM: 64 notes a step.
    Rig rig;
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(36 + r, 16, 16);
        ring.ratchet = 4;
        state->rings[state->ringCount++] = ring;
    }
    // 14000 frames: steps -1 to 5 (a step is 2400 frames), 768 events wanted; the
    // last sub-hits (at 13800, 480 frames long) still sound at the end.
    const auto events = rig.block(*state, 0.0, 14000, true, 300.0);
    EXPECT_EQ(events.size(), kMaxOutputEvents);
    // The notes past the limit count as sounding all the same: a stop releases them.
    const auto released = rig.block(*state, 0.0, 64, false, 300.0);
    EXPECT_EQ(released.size(), 16u);
}

TEST(SchedulerTiming, ANewTempoOrRateTakesEffectInTheFirstBlockThatHasIt)
{
    // Step 1 begins at beat 0.25. Quiet blocks at 120 BPM and 48 kHz come first (they end
    // at beat 1/6), then one block with the new timing holds the step.
    struct Case {
        double tempo, sampleRate;
        uint32_t frame; // (0.25 - 1/6) beats at the new timing
    };
    const Case cases[] = {{120.0, 48000.0, 2000},
                          {60.0, 48000.0, 4000},
                          {240.0, 48000.0, 1000},
                          {120.0, 96000.0, 4000},
                          {90.0, 44100.0, 2450}};
    for (const Case& c : cases) {
        Rig rig;
        auto state = makeState({makeRing(36, 16, 16)});
        rig.block(*state, 0.0, 3000);
        EXPECT_TRUE(rig.block(*state, 0.125, 1000).empty());
        const auto events = rig.block(*state, 1.0 / 6.0, 8000, true, c.tempo, c.sampleRate);
        ASSERT_FALSE(noteOnFrames(events).empty()) << c.tempo << " BPM at " << c.sampleRate;
        EXPECT_EQ(noteOnFrames(events).front(), c.frame) << c.tempo << " BPM at " << c.sampleRate;
    }
}

TEST(SchedulerTiming, TempoOfZeroCountsAs120)
{
    Rig rig;
    auto state = makeState({makeRing(36, 16, 16)});
    EXPECT_EQ(noteOnFrames(rig.block(*state, 0.0, 8000, true, 0.0)), (std::vector<uint32_t>{0, 6000}));
}

TEST(SchedulerTiming, PositionThatIsNotANumberRestarts)
{
    Rig rig;
    auto state = makeState({makeRing(36, 16, 16)});
    rig.block(*state, 0.0, 64);
    rig.block(*state, std::nan(""), 64);
    EXPECT_TRUE(rig.scheduler->active());
    // The next real position does not compare with a lost one either: a restart.
    const auto events = rig.block(*state, 1.0, 64);
    EXPECT_EQ(noteOnFrames(events), (std::vector<uint32_t>{0}));
}

} // namespace
} // namespace rotanova::test
