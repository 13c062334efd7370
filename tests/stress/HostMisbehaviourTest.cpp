// A host that misbehaves: empty, tiny and huge blocks, a sample rate that changes
// between blocks, time positions with NaN, zero or negative tempo, negative bars and
// zero ticks per beat, jumps, activation at odd moments. The engine must not crash,
// must keep its events inside the block and in frame order, and must not leave a
// note sounding after the next stop.

#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "NoteScheduler.hpp"
#include "RotanovaEngine.hpp"
#include "SoundingNotes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace rotanova::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sixteen rings that hit every step with four ratchets at 64 steps per bar, long
// melodic notes that overlap, humanize and nudge: more notes than a block can hold.
std::string busyEngineValue()
{
    auto s = std::make_unique<EngineState>();
    s->drum = 0;
    s->stepsPerBar = 64;
    s->patternSteps = 64;
    s->ringCount = kMaxRings;
    for (int r = 0; r < kMaxRings; ++r) {
        Ring& ring = s->rings[r];
        ring.note = 40 + 3 * r;
        ring.steps = 64 - r;
        ring.hits = ring.steps - r;
        ring.ratchet = 1 + r % 4;
        ring.length = 1 + 4 * r;
        ring.octave = 0.5;
        ring.humanize = 0.2;
        ring.nudge = r % 3 == 0 ? -0.4 : 0.3;
        ring.velocityTo = 0.3;
    }
    return base64Encode(writeEngineDocument(*s));
}

struct Block {
    HostTime time;
    double sampleRate = 48000.0;
    uint32_t frames = 256;
};

HostTime playingAt(double beat, double tempo = 120.0)
{
    HostTime t;
    t.playing = true;
    t.bbtValid = true;
    const double whole = std::floor(beat);
    t.bar = static_cast<int32_t>(std::floor(whole / 4.0)) + 1;
    t.beat = static_cast<int32_t>(whole - 4.0 * std::floor(whole / 4.0)) + 1;
    t.tick = (beat - whole) * 960.0;
    t.ticksPerBeat = 960.0;
    t.beatsPerMinute = tempo;
    return t;
}

// Runs an engine and follows what it plays, as the host's MIDI receiver would.
class PlayedStream {
public:
    PlayedStream()
    {
        engine->setRandomState(99);
        engine->setState("engine", busyEngineValue().c_str());
        engine->activate();
    }

    void run(const Block& block)
    {
        const uint32_t count = engine->prepareBlock(block.time, block.sampleRate, block.frames);
        engine->finishBlock();
        const OutputEvent* events = engine->outputEvents();
        for (uint32_t i = 0; i < count; ++i) {
            // A block without frames can still carry events at frame 0 (the framework
            // passes them on at the block's start).
            if (events[i].frame >= std::max<uint32_t>(block.frames, 1))
                ++eventsOutsideBlock;
            if (i > 0 && events[i - 1].frame > events[i].frame)
                ++eventsOutOfOrder;
            if ((events[i].status & 0xF0) == 0x90 && events[i].data2 > 0)
                ++noteOns;
            sounding.take(events[i].status, events[i].data1, events[i].data2);
        }
        const int32_t playhead = engine->playheadValue();
        const int32_t running = engine->runningValue();
        if (playhead < -1 || playhead > 2047 || running < 0 || running > 2)
            ++badOutputValues;
    }

    void stop(double sampleRate = 48000.0)
    {
        Block stopped;
        stopped.sampleRate = sampleRate;
        run(stopped);
    }

    std::unique_ptr<RotanovaEngine> engine = std::make_unique<RotanovaEngine>();
    SoundingNotes sounding;
    int eventsOutsideBlock = 0;
    int eventsOutOfOrder = 0;
    int badOutputValues = 0;
    long noteOns = 0;
};

struct HostCase {
    const char* name;
    int blocks;
    std::function<Block(int)> block;
    bool mustPlay; // whether the case is sane enough that notes must come out
};

void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }

class HostMisbehaviour : public ::testing::TestWithParam<HostCase> { };

TEST_P(HostMisbehaviour, StaysInsideTheBlockAndLeavesNoNoteSoundingAfterTheStop)
{
    const HostCase& c = GetParam();
    PlayedStream stream;
    for (int i = 0; i < c.blocks; ++i)
        stream.run(c.block(i));
    stream.stop();

    EXPECT_EQ(stream.eventsOutsideBlock, 0);
    EXPECT_EQ(stream.eventsOutOfOrder, 0);
    EXPECT_EQ(stream.badOutputValues, 0);
    EXPECT_EQ(stream.sounding.count(), 0) << "notes left sounding after the stop";
    if (c.mustPlay)
        EXPECT_GT(stream.noteOns, 0);
    EXPECT_EQ(stream.engine->runningValue(), 0);
    EXPECT_EQ(stream.engine->playheadValue(), -1);
}

// Advances 120 beats per minute at 48 kHz through blocks of `frames`.
std::function<Block(int)> steadyBlocks(uint32_t frames)
{
    return [frames](int i) {
        Block b;
        b.frames = frames;
        b.time = playingAt(i * frames / 24000.0);
        return b;
    };
}

// A steady 256-frame transport whose time position `spoil` then changes.
std::function<Block(int)> spoiled(std::function<void(HostTime&, int)> spoil)
{
    return [spoil](int i) {
        Block b;
        b.time = playingAt(i * 256 / 24000.0);
        spoil(b.time, i);
        return b;
    };
}

const HostCase kHostCases[] = {
    {"ZeroFrameBlocks", 400,
     [](int i) {
         Block b = steadyBlocks(256)(i / 2);
         if (i % 2 == 1)
             b.frames = 0;
         return b;
     },
     true},
    {"OnlyZeroFrameBlocks", 200, steadyBlocks(0), false},
    {"OneFrameBlocks", 20000, steadyBlocks(1), true},
    {"BlocksOf8192Frames", 60, steadyBlocks(8192), true},
    {"SampleRateChangesEveryBlock", 400,
     [](int i) {
         static const double rates[] = {44100.0, 96000.0, 22050.0, 192000.0, 8000.0, 48000.0};
         Block b;
         b.sampleRate = rates[i % 6];
         b.time = playingAt(i * 0.01);
         return b;
     },
     true},
    {"SampleRateZeroOrNaN", 200,
     [](int i) {
         Block b;
         b.sampleRate = i % 3 == 0 ? 0.0 : (i % 3 == 1 ? kNaN : -44100.0);
         b.time = playingAt(i * 0.01);
         if (i % 2 == 0)
             b.time.bbtValid = false;
         return b;
     },
     false},
    {"TempoNaN", 300, spoiled([](HostTime& t, int) { t.beatsPerMinute = kNaN; }), true},
    {"TempoZero", 300, spoiled([](HostTime& t, int) { t.beatsPerMinute = 0.0; }), true},
    {"TempoNegative", 300, spoiled([](HostTime& t, int) { t.beatsPerMinute = -120.0; }), true},
    {"TempoHuge", 300, spoiled([](HostTime& t, int) { t.beatsPerMinute = 1.0e12; }), false},
    {"TempoInfinite", 300, spoiled([](HostTime& t, int) { t.beatsPerMinute = kInf; }), false},
    {"NegativeBars", 300, spoiled([](HostTime& t, int i) { t.bar = -40 + i / 8; }), true},
    {"MostNegativeBar", 50, spoiled([](HostTime& t, int) { t.bar = std::numeric_limits<int32_t>::min(); }), false},
    {"LargestBar", 50, spoiled([](HostTime& t, int) { t.bar = std::numeric_limits<int32_t>::max(); }), false},
    {"TicksPerBeatZero", 300, spoiled([](HostTime& t, int) { t.ticksPerBeat = 0.0; }), true},
    {"TickNaN", 300, spoiled([](HostTime& t, int) { t.tick = kNaN; }), false},
    {"BeatTypeAndBeatsPerBarZero", 300, spoiled([](HostTime& t, int) {
         t.beatType = 0.0;
         t.beatsPerBar = 0.0;
     }),
     true},
    {"BeatsPerBarNaN", 100, spoiled([](HostTime& t, int) { t.beatsPerBar = kNaN; }), false},
    {"FramePositionOnlyNearTheEndOfTime", 200,
     [](int i) {
         Block b;
         b.time.playing = true;
         b.time.bbtValid = false;
         b.time.frame = std::numeric_limits<uint64_t>::max() - 100000 + static_cast<uint64_t>(i) * 256;
         return b;
     },
     false},
    {"PositionJumpsEveryBlock", 300,
     [](int i) {
         Block b;
         b.time = playingAt(i % 2 == 0 ? i * 0.5 : 1000.0 - i);
         return b;
     },
     true},
    {"PlayAndStopAlternate", 300,
     [](int i) {
         Block b = steadyBlocks(512)(i);
         b.time.playing = i % 7 != 3;
         return b;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, HostMisbehaviour, ::testing::ValuesIn(kHostCases),
                         [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// A preview while the host is stopped, under a clock that a broken host skews.
TEST(HostMisbehaviourPreview, PreviewUnderBrokenSampleRateAndTempoEndsItsNotes)
{
    PlayedStream stream;
    stream.engine->setState("preview", "1");
    const double rates[] = {48000.0, 0.0, kNaN, 44100.0};
    const double tempos[] = {120.0, kNaN, 0.0, -60.0};
    for (int i = 0; i < 400; ++i) {
        Block b;
        b.sampleRate = rates[(i / 100) % 4];
        b.time.bbtValid = true;
        b.time.beatsPerMinute = tempos[(i / 50) % 4];
        stream.run(b);
    }
    stream.engine->setState("preview", "0");
    stream.stop();
    EXPECT_EQ(stream.sounding.count(), 0);
    EXPECT_EQ(stream.eventsOutsideBlock, 0);
    EXPECT_EQ(stream.badOutputValues, 0);
}

// The host re-activates the plug-in while notes sound (a buffer-size change, for
// instance), or twice in a row. Notes that sounded before must still end.
TEST(HostMisbehaviourActivation, ReactivationWhileNotesSoundStillEndsThemByTheNextStop)
{
    PlayedStream stream;
    for (int i = 0; i < 40; ++i)
        stream.run(steadyBlocks(256)(i));
    ASSERT_GT(stream.sounding.count(), 0) << "the fixture must leave notes sounding";
    stream.engine->activate();
    stream.engine->activate();
    stream.stop();
    EXPECT_EQ(stream.sounding.count(), 0);
}

TEST(HostMisbehaviourActivation, ReactivationWhilePlayingEndsTheOldNotesInTheNextBlock)
{
    PlayedStream stream;
    for (int i = 0; i < 40; ++i)
        stream.run(steadyBlocks(256)(i));
    const int before = stream.sounding.count();
    ASSERT_GT(before, 0);
    stream.engine->activate();
    Block next = steadyBlocks(256)(40);
    const uint32_t count = stream.engine->prepareBlock(next.time, next.sampleRate, next.frames);
    stream.engine->finishBlock();
    int offsAtFrameZero = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const OutputEvent& e = stream.engine->outputEvents()[i];
        if ((e.status & 0xF0) == 0x80 && e.frame == 0)
            ++offsAtFrameZero;
    }
    EXPECT_GE(offsAtFrameZero, before);
}

TEST(HostMisbehaviourActivation, ActivationTwiceBeforeTheFirstBlockPlaysNormally)
{
    PlayedStream twice;
    twice.engine->activate();
    PlayedStream once;
    for (int i = 0; i < 50; ++i) {
        twice.run(steadyBlocks(256)(i));
        once.run(steadyBlocks(256)(i));
    }
    EXPECT_EQ(twice.noteOns, once.noteOns);
    EXPECT_GT(once.noteOns, 0);
}

// More notes end in one block than the block's events can hold (a huge block, a
// tempo far too high, a catch-up after a change of steps per bar). The note-offs
// that do not fit must still go out later, at the latest with the stop.
TEST(HostMisbehaviourCapacity, NoteOffsThatFindNoRoomGoOutByTheStop)
{
    auto state = std::make_unique<EngineState>();
    state->ringCount = kMaxRings;
    for (int r = 0; r < kMaxRings; ++r) {
        state->rings[r].note = 40 + r;
        state->rings[r].hits = 1;
    }
    NoteScheduler scheduler;
    OutputEvent events[kMaxOutputEvents];
    SoundingNotes sounding;
    uint32_t randomState = 1;
    auto play = [&](bool running, double beat, uint32_t capacity) {
        TransportInfo t;
        t.running = running;
        t.beat = beat;
        t.frames = 3000; // half a step at 120 beats per minute and 48 kHz
        const uint32_t n = scheduler.scheduleBlock(*state, t, randomState, events, capacity);
        for (uint32_t i = 0; i < n; ++i)
            sounding.take(events[i].status, events[i].data1, events[i].data2);
        return n;
    };
    ASSERT_EQ(play(true, 0.0, kMaxOutputEvents), 16u) << "sixteen notes start on the first step";
    ASSERT_EQ(sounding.count(), 16);
    EXPECT_EQ(play(true, 0.125, 4), 4u) << "only four of the sixteen note-offs fit";
    play(false, 0.0, kMaxOutputEvents);
    EXPECT_EQ(sounding.count(), 0);
}

} // namespace
} // namespace rotanova::test
