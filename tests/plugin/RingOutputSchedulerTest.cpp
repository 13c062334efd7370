// Rings on their own channels and rings that play a controller: sounding notes
// are kept per channel and key, controller values and rest values go out at the
// frames of the hits, and stop and jumps end what is held.

#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace rotanova::test {
namespace {

constexpr int kOn = 0x90;
constexpr int kOff = 0x80;
constexpr int kCc = 0xB0;

struct Rig {
    std::unique_ptr<NoteScheduler> scheduler = std::make_unique<NoteScheduler>();
    uint32_t randomState = 1;
    OutputEvent out[kMaxOutputEvents];

    Rig() { scheduler->reset(); }

    std::vector<Midi> block(const EngineState& state, double beat, uint32_t frames, bool running = true)
    {
        TransportInfo t;
        t.running = running;
        t.beat = beat;
        t.frames = frames;
        const uint32_t n = scheduler->scheduleBlock(state, t, randomState, out, kMaxOutputEvents);
        return toMidi(out, n);
    }
};

// At 120 BPM and 48 kHz a step (16 per bar) lasts 6000 frames.
Ring controllerRing(int cc, int rest, int hits, int steps, int rotation = 0)
{
    Ring ring = makeRing(36, hits, steps, rotation);
    ring.cc = cc;
    ring.ccRest = rest;
    ring.accent = 0.0;
    return ring;
}

Ring onChannel(Ring ring, int channel)
{
    ring.channel = channel;
    return ring;
}

TEST(RingChannels, TheSameKeyOnTwoChannelsIsNotCutAndStopReleasesBoth)
{
    Rig rig;
    Ring a = makeRing(48, 1, 16);
    a.length = 16;
    Ring b = makeRing(48, 2, 16);
    b.length = 16;
    b.accent = 0.0;
    auto state = makeState({onChannel(a, 2), onChannel(b, 3)});
    state->drum = 0;
    // Ring b hits again at step 8, cutting its own note on channel 3 only.
    const auto played = rig.block(*state, 0.0, 60000);
    EXPECT_EQ(played,
              (std::vector<Midi>{
                  {0, kOn | 1, 48, 127}, {0, kOn | 2, 48, 127}, {48000, kOff | 2, 48, 0}, {48000, kOn | 2, 48, 127}}));
    EXPECT_NE(rig.scheduler->soundingNote(1, 48), 0u);
    EXPECT_NE(rig.scheduler->soundingNote(2, 48), 0u);
    EXPECT_EQ(rig.scheduler->soundingNote(0, 48), 0u);
    EXPECT_EQ(rig.block(*state, 0.0, 64, false), (std::vector<Midi>{{0, kOff | 1, 48, 0}, {0, kOff | 2, 48, 0}}));
    EXPECT_TRUE(rig.block(*state, 0.0, 64, false).empty());
}

TEST(RingChannels, ChannelZeroFollowsTheSongsChannelWhenTheStepIsGenerated)
{
    Rig rig;
    auto state = makeState({makeRing(36, 4, 16), onChannel(makeRing(38, 4, 16), 16)});
    state->channel = 5;
    EXPECT_EQ(rig.block(*state, 0.0, 100), (std::vector<Midi>{{0, kOn | 4, 36, 127}, {0, kOn | 15, 38, 127}}));
    state->channel = 7;
    const auto later = rig.block(*state, 100 / 24000.0, 23900);
    EXPECT_EQ(later, (std::vector<Midi>{{5300, kOff | 4, 36, 0}, {5300, kOff | 15, 38, 0}}))
        << "entries already generated keep their channel";
    EXPECT_EQ(rig.block(*state, 1.0, 100), (std::vector<Midi>{{0, kOn | 6, 36, 127}, {0, kOn | 15, 38, 127}}));
}

TEST(RingChannels, ANoteOffNeverStopsANewerNoteOnItsChannel)
{
    // Two rings on channel 4, one late by 0.5 steps: its note cuts the first, whose
    // note-off (at 0.9 steps) is then not sent; a third ring on the same key on
    // channel 9 is left alone.
    Rig rig;
    Ring late = makeRing(40, 1, 16);
    late.nudge = 0.5;
    auto state = makeState({onChannel(makeRing(40, 1, 16), 4), onChannel(late, 4), onChannel(makeRing(40, 1, 16), 9)});
    EXPECT_EQ(rig.block(*state, 0.0, 24000),
              (std::vector<Midi>{{0, kOn | 3, 40, 127},
                                 {0, kOn | 8, 40, 127},
                                 {3000, kOff | 3, 40, 0},
                                 {3000, kOn | 3, 40, 127},
                                 {5400, kOff | 8, 40, 0},
                                 {8400, kOff | 3, 40, 0}}));
}

TEST(ControllerRings, ValuesAtTheHitsAndTheRestWhenEachHitEnds)
{
    Rig rig;
    Ring ring = controllerRing(74, 0, 4, 16);
    ring.velocity = 0.5;
    auto state = makeState({onChannel(ring, 2)});
    const auto events = rig.block(*state, 0.0, 96000);
    // 0.5 × 127 = 63.5, rounded to 64; each hit lasts 0.9 steps (5400 frames).
    EXPECT_EQ(events,
              (std::vector<Midi>{{0, kCc | 1, 74, 64},
                                 {5400, kCc | 1, 74, 0},
                                 {24000, kCc | 1, 74, 64},
                                 {29400, kCc | 1, 74, 0},
                                 {48000, kCc | 1, 74, 64},
                                 {53400, kCc | 1, 74, 0},
                                 {72000, kCc | 1, 74, 64},
                                 {77400, kCc | 1, 74, 0}}));
    EXPECT_EQ(rig.scheduler->heldController(1, 74), 0u);
}

TEST(ControllerRings, WithoutARestOnlyTheValuesAreSentAndNothingIsHeld)
{
    Rig rig;
    Ring ring = controllerRing(1, -1, 2, 16);
    ring.accent = 0.5;
    auto state = makeState({ring});
    state->channel = 10;
    // The second hit (position 8) is on the beat; accent applies off the beat only.
    EXPECT_EQ(rig.block(*state, 0.0, 96000), (std::vector<Midi>{{0, kCc | 9, 1, 127}, {48000, kCc | 9, 1, 127}}));
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
    EXPECT_TRUE(rig.block(*state, 0.0, 64, false).empty());
}

TEST(ControllerRings, RatchetsSendEveryValueAndRestWithinTheStep)
{
    Rig rig;
    Ring ring = controllerRing(11, 20, 1, 16);
    ring.ratchet = 2;
    ring.velocityTo = 0.0; // each sub-hit draws its own value
    auto state = makeState({ring});
    const auto events = rig.block(*state, 0.0, 12000);
    // Sub-hits half a step apart, each 0.4 steps long.
    ASSERT_EQ(events.size(), 4u);
    const uint32_t frames[] = {0, 2400, 3000, 5400};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].frame, frames[i]) << i;
        EXPECT_EQ(events[i].status, kCc);
        EXPECT_EQ(events[i].data1, 11);
    }
    EXPECT_EQ(events[1].data2, 20);
    EXPECT_EQ(events[3].data2, 20);
    EXPECT_NE(events[0].data2, events[2].data2) << "each sub-hit has its own value";
}

TEST(ControllerRings, ARestNeverUndoesANewerValue)
{
    // Melodic rings: the first hit lasts 3.6 steps, the other ring's value comes at
    // step 2 on the same controller and channel, so the first rest is not sent; on
    // another channel it is.
    for (const int otherChannel : {0, 6}) {
        SCOPED_TRACE(otherChannel);
        Rig rig;
        Ring first = controllerRing(74, 5, 1, 16);
        first.length = 4;
        Ring second = controllerRing(74, 9, 1, 16, 2);
        second.length = 4;
        second.velocity = 0.25;
        auto state = makeState({first, onChannel(second, otherChannel)});
        state->drum = 0;
        const auto events = rig.block(*state, 0.0, 96000);
        const int secondStatus = kCc | (otherChannel == 0 ? 0 : otherChannel - 1);
        std::vector<Midi> expected = {{0, kCc, 74, 127}, {12000, secondStatus, 74, 32}};
        if (otherChannel != 0)
            expected.push_back({21600, kCc, 74, 5});
        expected.push_back({33600, secondStatus, 74, 9});
        EXPECT_EQ(events, expected);
    }
}

TEST(ControllerRings, StopAndJumpsSendTheRestOfAHeldController)
{
    Ring ring = controllerRing(71, 64, 1, 16);
    ring.length = 16; // held for 14.4 steps
    auto state = makeState({onChannel(makeRing(50, 1, 16), 3), onChannel(ring, 3)});
    state->drum = 0;
    state->rings[0].length = 16;
    {
        Rig rig;
        EXPECT_EQ(rig.block(*state, 0.0, 64), (std::vector<Midi>{{0, kOn | 2, 50, 127}, {0, kCc | 2, 71, 127}}));
        EXPECT_NE(rig.scheduler->heldController(2, 71), 0u);
        EXPECT_EQ(rig.block(*state, 0.0, 64, false), (std::vector<Midi>{{0, kOff | 2, 50, 0}, {0, kCc | 2, 71, 64}}));
        EXPECT_EQ(rig.scheduler->heldController(2, 71), 0u);
        EXPECT_TRUE(rig.block(*state, 0.0, 64, false).empty());
    }
    {
        // A relocation to beat 16 (position 0 again): the releases, then the new hit.
        Rig rig;
        rig.block(*state, 0.0, 64);
        EXPECT_EQ(rig.block(*state, 16.0, 64),
                  (std::vector<Midi>{
                      {0, kOff | 2, 50, 0}, {0, kCc | 2, 71, 64}, {0, kOn | 2, 50, 127}, {0, kCc | 2, 71, 127}}));
    }
    {
        // Once the rest has been sent, a stop sends it no more.
        Rig rig;
        state->rings[1].length = 1;
        rig.block(*state, 0.0, 6000);
        EXPECT_EQ(rig.scheduler->heldController(2, 71), 0u);
        EXPECT_EQ(rig.block(*state, 0.25, 64, false), (std::vector<Midi>{{0, kOff | 2, 50, 0}}));
    }
}

TEST(ControllerRings, DrawTheRandomNumbersANoteRingDraws)
{
    // Chance, velocity range and octave draws: the same hits and values whether the
    // ring sends notes or a controller, and the other rings play exactly as before.
    auto notes = makeState({});
    notes->drum = 0;
    for (int r = 0; r < 3; ++r) {
        Ring ring = makeRing(50 + r, 5 + r, 16, r);
        ring.chance = 0.6;
        ring.velocity = 0.2;
        ring.velocityTo = 0.9;
        ring.octave = 0.5;
        ring.humanize = 0.1;
        ring.ratchet = 1 + r;
        notes->rings[notes->ringCount++] = ring;
    }
    auto controllers = std::make_unique<EngineState>(*notes);
    controllers->rings[1].cc = 10;
    for (int64_t step = 0; step < 64; ++step) {
        uint32_t a = 77;
        uint32_t b = 77;
        const auto x = stepEvents(*notes, step, a);
        const auto y = stepEvents(*controllers, step, b);
        ASSERT_EQ(x.size(), y.size()) << step;
        EXPECT_EQ(a, b);
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].velocity, y[i].velocity);
            EXPECT_EQ(x[i].offset, y[i].offset);
            EXPECT_EQ(x[i].length, y[i].length);
            const bool fromRingOne = x[i].note == 51 || x[i].note == 63;
            EXPECT_EQ(y[i].controller, fromRingOne ? 10 : -1);
            if (!fromRingOne)
                EXPECT_EQ(x[i].note, y[i].note);
        }
    }
}

} // namespace
} // namespace rotanova::test
