// Notes played into the run callback: the Playhead counts from a restart, a stop brings
// the cycle back to the host's timeline while the transposition stays latched, and a
// transposition never cuts a note that sounds. At 120 BPM and 48000 Hz a step of a
// 16-step bar lasts 6000 frames.

#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rotanova::test {
namespace {

constexpr uint32_t kStep = 6000;
constexpr uint32_t kBlock = 500;

// Incoming MIDI with the framework's members, so its notes steer.
struct MidiIn {
    uint32_t frame;
    uint32_t size;
    uint8_t data[4];
};

struct Played {
    std::vector<Midi> ours; // absolute frames
    std::vector<int32_t> playheads; // after each block
};

// Plays `blocks` blocks of kBlock frames from beat 0, with `incoming` (absolute frames)
// handed in with the block that holds each.
Played play(RotanovaEngine& engine, uint32_t blocks, const std::vector<MidiIn>& incoming)
{
    Played played;
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t start = b * kBlock;
        std::vector<MidiIn> in;
        for (MidiIn e : incoming)
            if (e.frame >= start && e.frame < start + kBlock) {
                e.frame -= start;
                in.push_back(e);
            }
        engine.run(
            hostAt(start / 24000.0), 48000.0, kBlock, in.data(), static_cast<uint32_t>(in.size()), [](const MidiIn&) {},
            [&](const OutputEvent& e) {
                played.ours.push_back(Midi{start + e.frame, e.status, e.data1, e.data2});
            });
        played.playheads.push_back(engine.playheadValue());
    }
    return played;
}

void stop(RotanovaEngine& engine)
{
    engine.run(
        hostStopped(), 48000.0, kBlock, static_cast<const MidiIn*>(nullptr), 0u, [](const MidiIn&) {},
        [](const OutputEvent&) {});
}

TEST(LiveSteering, PlayheadCountsFromTheRestartAndAStopReturnsToTheTimeline)
{
    auto state = makeState({makeRing(60, 4, 16)});
    state->drum = 0;
    state->inputTranspose = 1;
    state->inputRestart = 1;
    auto engine = std::make_unique<RotanovaEngine>();
    engine->activate();
    setEngineState(*engine, *state);

    // A note at 30100 (in step 5): step 6 becomes position 0, and the notes move up by 4.
    const Played first = play(*engine, 240, {{5 * kStep + 100, 3, {0x90, 64, 100, 0}}});
    for (uint32_t b = 0; b < first.playheads.size(); ++b) {
        const int64_t step = b * kBlock / kStep;
        const int64_t expected = step < 6 ? step % 16 : (step - 6) % 16;
        ASSERT_EQ(first.playheads[b], expected) << "block " << b;
    }
    std::vector<Midi> ons;
    for (const Midi& m : first.ours)
        if ((m.status & 0xF0) == 0x90)
            ons.push_back(m);
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[0].frame, 0u);
    EXPECT_EQ(ons[0].data1, 60);
    EXPECT_EQ(ons[1].frame, 4 * kStep) << "a step before the note keeps its key";
    EXPECT_EQ(ons[1].data1, 60);
    EXPECT_EQ(ons[2].frame, 6 * kStep) << "the restart's position 0";
    EXPECT_EQ(ons[2].data1, 64);
    EXPECT_EQ(ons[3].frame, 10 * kStep);

    // Stopped and started again: the cycle follows the timeline, the key played still holds.
    stop(*engine);
    const Played second = play(*engine, 30, {});
    for (uint32_t b = 0; b < second.playheads.size(); ++b)
        ASSERT_EQ(second.playheads[b], static_cast<int32_t>(b * kBlock / kStep % 16)) << "block " << b;
    ASSERT_FALSE(second.ours.empty());
    EXPECT_EQ(second.ours[0].frame, 0u);
    EXPECT_EQ(second.ours[0].data1, 64);
}

TEST(LiveSteering, ATranspositionNeverCutsASoundingNote)
{
    // A note of 3.6 steps from step 0; the key played in step 1 moves the next one.
    Ring ring = makeRing(60, 4, 16);
    ring.length = 4;
    auto state = makeState({ring});
    state->drum = 0;
    state->inputTranspose = 1;
    auto engine = std::make_unique<RotanovaEngine>();
    engine->activate();
    setEngineState(*engine, *state);
    const Played played = play(*engine, 60, {{kStep + 10, 3, {0x90, 72, 100, 0}}, {kStep + 20, 3, {0x80, 72, 0, 0}}});
    const std::vector<Midi> expected = {
        {0, 0x90, 60, 127},
        {static_cast<uint32_t>(3.6 * kStep), 0x80, 60, 0},
        {4 * kStep, 0x90, 72, 127},
    };
    ASSERT_GE(played.ours.size(), 3u);
    EXPECT_EQ(std::vector<Midi>(played.ours.begin(), played.ours.begin() + 3), expected);
}

} // namespace
} // namespace rotanova::test
