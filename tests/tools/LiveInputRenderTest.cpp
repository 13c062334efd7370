// Notes played into the plug-in, through rotanova-render --input: the key played
// transposes melodic rings and the melody from the next step on, drum rings and
// controller rings stay, shifted notes fold back into 0..127 by octaves, a note
// restarts the song cycle at the next step that begins at or after it, and the
// steering notes are consumed while everything else passes through.
// At 120 BPM, 48000 Hz and 16 steps per bar a step lasts 6000 frames.

#include "RenderedEvents.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// Runs the rotanova-render tool as a child process and checks the event list it writes. Each test
// puts together a text document and a list of incoming events, and render() writes both to files,
// runs the tool and returns the events read back. noteOns, keysByStep and window then reduce that
// list to what a test compares, with frames turned into steps through kStep. Most tests loop over
// a case table, and several repeat a case with another block size to show that the result does not
// depend on where blocks begin.
constexpr int64_t kStep = 6000;

using Event = RenderedEvent;

// One directory serves all the tests here, so file names must differ between tests; render() takes
// them from the name of the running test.
std::filesystem::path scratch()
{
    const std::filesystem::path dir = std::filesystem::path(ROTANOVA_TEST_SCRATCH) / "live-input";
    std::filesystem::create_directories(dir);
    return dir;
}

// The stream closes when the function returns, so the text is on disk before the tool is started.
// Truncating matters because a test reuses the same path for each of its cases.
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Uses the same "frame status data1 data2" form that the events are read back in, with the numbers
// in decimal. No events give an empty file, which is still passed as --input.
std::string inputText(const std::vector<Event>& incoming)
{
    std::ostringstream text;
    for (const Event& e : incoming)
        text << e << '\n';
    return text.str();
}

// Renders `document` (plain text) for `bars` bars with `incoming` played in, at blocks
// of `block` frames; the events rotanova-render lists.
std::vector<Event> render(const std::string& document, const std::vector<Event>& incoming, int bars = 2, int block = 64)
{
    // There is a current test only while one runs, so render() can't be called from a
    // namespace-scope initialiser. Repeated calls within one test overwrite each other's files.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path dir = scratch();
    const auto doc = dir / (name + ".txt");
    const auto in = dir / (name + ".in");
    const auto out = dir / (name + ".events");
    writeText(doc, document);
    writeText(in, inputText(incoming));
    // The single quotes keep paths with spaces whole in the shell; a path that itself holds a
    // single quote would break the command. The seed is the same for every run, since tests
    // compare one run with another event by event.
    const std::string command = std::string("'") + ROTANOVA_RENDER_TOOL + "' --engine '" + doc.string() + "' --input '"
        + in.string() + "' --events '" + out.string() + "' --bars " + std::to_string(bars) + " --block "
        + std::to_string(block) + " --seed 1 > /dev/null";
    return renderedEvents(command, out);
}

// Matches note-ons on all 16 channels. By MIDI convention a note-on with velocity 0 is a note-off,
// hence the check of data2.
bool isNoteOn(const Event& e) { return (e.status & 0xF0) == 0x90 && e.data2 > 0; }

std::vector<Event> noteOns(const std::vector<Event>& events)
{
    std::vector<Event> ons;
    std::copy_if(events.begin(), events.end(), std::back_inserter(ons), isNoteOn);
    return ons;
}

// The key of every note-on on channel 1, by the step it starts in.
std::vector<int> keysByStep(const std::vector<Event>& events, int steps)
{
    // A step without a note-on stays at -1, so a missing hit shows up as a mismatch. With several
    // in one step the last listed wins. Integer division finds the step: frame 35999 is in step 5,
    // frame 36000 in step 6.
    std::vector<int> keys(steps, -1);
    for (const Event& e : noteOns(events))
        if (e.status == 0x90 && e.frame / kStep < steps)
            keys[e.frame / kStep] = e.data1;
    return keys;
}

// Has to be defined above kGroove, which is built from it during initialisation: within one file
// such objects are initialised from top to bottom.
const std::string kHeader = "rotanova 1\n";
// A hit on every step, one step long at most.
const std::string kEveryStep = " hits=16 steps=16 accent=0\n";

// The shift is the key played minus 60, so 64 raises by 4 and 55 lowers by 5. Folding moves by
// whole octaves until the note fits: 125 + 4 = 129 becomes 117, 2 - 3 = -1 becomes 11, and 120 +
// 67 = 187 comes down five octaves to 127.
TEST(LiveInputRender, TheKeyPlayedTransposesFromTheNextStepOn)
{
    struct Case {
        const char* what;
        std::string document;
        std::vector<Event> incoming;
        int block;
        std::vector<int> keys; // of steps 0 to 7
    };
    // With the ring on note 60 the expected key equals the key played, which keeps the table easy
    // to read.
    const std::string melodic = kHeader + "drum 0\ninputTranspose 1\nring note=60" + kEveryStep;
    // Where incoming notes pass through, they are sent on channel 2 (0x91), because keysByStep
    // counts channel 1 and would otherwise take them for the ring's own. The case with 0x91 and
    // velocity 1 shows that another channel and the softest note-on steer too.
    const Case cases[] = {
        {"a note mid-step moves the steps after it",
         melodic,
         {{5 * kStep + 100, 0x90, 64, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 64, 64}},
        {"the same in blocks of 4096 frames",
         melodic,
         {{5 * kStep + 100, 0x90, 64, 100}},
         4096,
         {60, 60, 60, 60, 60, 60, 64, 64}},
        {"a note at a step's first frame moves that step",
         melodic,
         {{6 * kStep, 0x91, 55, 1}},
         4096,
         {60, 60, 60, 60, 60, 60, 55, 55}},
        {"the last of several note-ons before a step decides it",
         melodic,
         {{5 * kStep + 10, 0x90, 62, 90}, {5 * kStep + 20, 0x90, 67, 90}, {5 * kStep + 30, 0x80, 67, 0}},
         4096,
         {60, 60, 60, 60, 60, 60, 67, 67}},
        {"each step takes the last note before it",
         melodic,
         {{1 * kStep + 5, 0x90, 62, 90}, {3 * kStep + 5, 0x90, 48, 90}, {3 * kStep + 6, 0x90, 50, 90}},
         64,
         {60, 60, 62, 62, 50, 50, 50, 50}},
        {"a note-off changes nothing, nor does a note-on of velocity 0",
         melodic,
         {{1 * kStep + 5, 0x90, 62, 90}, {2 * kStep + 5, 0x80, 70, 0}, {3 * kStep + 5, 0x90, 71, 0}},
         64,
         {60, 60, 62, 62, 62, 62, 62, 62}},
        {"drum rings keep their notes",
         kHeader + "drum 1\ninputTranspose 1\nring note=60" + kEveryStep,
         {{5 * kStep + 100, 0x90, 64, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 60, 60}},
        {"without the key the notes pass through and steer nothing",
         kHeader + "drum 0\nring note=60" + kEveryStep,
         {{5 * kStep + 100, 0x91, 64, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 60, 60}},
        {"the restart alone does not transpose",
         kHeader + "drum 0\ninputRestart 1\nring note=60" + kEveryStep,
         {{5 * kStep + 100, 0x90, 64, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 60, 60}},
        {"above 127 the note folds down by octaves",
         kHeader + "drum 0\ninputTranspose 1\nring note=125" + kEveryStep,
         {{5 * kStep + 100, 0x90, 64, 100}},
         64,
         {125, 125, 125, 125, 125, 125, 117, 117}},
        {"below 0 the note folds up by octaves",
         kHeader + "drum 0\ninputTranspose 1\nring note=2" + kEveryStep,
         {{5 * kStep + 100, 0x90, 57, 100}},
         64,
         {2, 2, 2, 2, 2, 2, 11, 11}},
        {"two octaves and more fold too",
         kHeader + "drum 0\ninputTranspose 1\nring note=120" + kEveryStep,
         {{5 * kStep + 100, 0x90, 127, 100}},
         64,
         {120, 120, 120, 120, 120, 120, 127, 127}},
        {"the melody follows the key",
         kHeader + "view melody\ndrum 0\ninputTranspose 1\nmelody steps=16 pulses=16 motion=up pool=60\n",
         {{5 * kStep + 100, 0x90, 67, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 67, 67}},
        {"the melody follows the key on a drum track",
         kHeader + "view melody\ndrum 1\ninputTranspose 1\nmelody steps=16 pulses=16 motion=up pool=60\n",
         {{5 * kStep + 100, 0x90, 48, 100}},
         64,
         {60, 60, 60, 60, 60, 60, 48, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Event> events = render(c.document, c.incoming, 1, c.block);
        std::vector<int> keys = keysByStep(events, 8);
        EXPECT_EQ(keys, c.keys);
        // One bar has 16 steps and the table lists the first 8; the others must all hold the key
        // of step 7, even after a note-off.
        const std::vector<int> rest = keysByStep(events, 16);
        for (int s = 8; s < 16; ++s)
            EXPECT_EQ(rest[s], c.keys[7]) << "step " << s << ": the transposition stays latched";
    }
}

TEST(LiveInputRender, ControllerRingsAndOtherChannelsOfTheRingsStayOnTheirValues)
{
    // The note ring is on channel 3 (status 0x92) and the controller ring on the default channel 1
    // (0xB0), so the status alone tells whose event it is.
    const std::string document = kHeader + "drum 0\ninputTranspose 1\nring note=60"
        + " hits=16 steps=16 accent=0 channel=3\n" + "ring note=40 hits=16 steps=16 accent=0 cc=74 ccRest=0\n";
    // Key 72 shifts by 12. It arrives at frame 100, after step 0 has begun, so the first hit is
    // still 60 and the other fifteen are 72. Were the steering note passed on, its status 0x90
    // would fail the check for 0x92.
    const std::vector<Event> events = render(document, {{100, 0x90, 72, 100}}, 1);
    int notes = 0;
    int controllers = 0;
    for (const Event& e : events) {
        if (isNoteOn(e)) {
            ++notes;
            EXPECT_EQ(e.status, 0x92) << e;
            EXPECT_EQ(e.data1, e.frame < kStep ? 60 : 72) << e;
        }
        if ((e.status & 0xF0) == 0xB0) {
            ++controllers;
            EXPECT_EQ(e.status, 0xB0) << e;
            EXPECT_EQ(e.data1, 74) << "a controller ring keeps its controller: " << e;
        }
    }
    // The counts keep the loop above from passing on an empty list.
    EXPECT_EQ(notes, 16);
    EXPECT_EQ(controllers, 32) << "each hit's value and its rest";
}

// A kick on the bar, a snare on the second and fourth beat, five hats in twelve steps
// and three open hats in seven: rings of other lengths than the cycle of 16, which all
// start over with it.
const std::string kGroove = kHeader
    + "inputRestart 1\n"
      "ring note=36 hits=1 steps=16 accent=0\n"
      "ring note=38 hits=2 steps=16 rotation=4 accent=0\n"
      "ring note=42 hits=5 steps=12 rotation=1 accent=0\n"
      "ring note=46 hits=3 steps=7 accent=0\n";

// The note-ons of ours from `from` on, moved back by `by` frames and cut at `until`.
std::vector<Event> window(const std::vector<Event>& events, int64_t from, int64_t by, int64_t until)
{
    // Frames are compared with `until` after the move. The loop works on copies, so the caller's
    // events keep their frames.
    std::vector<Event> out;
    for (Event e : noteOns(events))
        if (e.frame >= from && e.frame - by < until) {
            e.frame -= by;
            out.push_back(e);
        }
    return out;
}

// Compares each run with one that had no input: up to the restart both must match, and from there
// on the run must match the beginning of the plain one.
TEST(LiveInputRender, ANoteRestartsTheCycleAtTheNextStep)
{
    struct Case {
        const char* what;
        std::vector<Event> incoming;
        int block;
        int64_t restartStep; // the step that becomes position 0
    };
    // The restart step is the note's frame divided by 6000, rounded up: 30100 gives 6, 36000 gives
    // 6 exactly, 36001 gives 7 and 78007 gives 14.
    const Case cases[] = {
        {"mid-step", {{5 * kStep + 100, 0x90, 60, 100}}, 64, 6},
        {"mid-step in blocks of 4096 frames", {{5 * kStep + 100, 0x90, 60, 100}}, 4096, 6},
        {"on a step's first frame", {{6 * kStep, 0x90, 60, 100}}, 64, 6},
        {"a frame after it", {{6 * kStep + 1, 0x90, 60, 100}}, 4096, 7},
        {"several note-ons before one step", {{13 * kStep + 7, 0x90, 61, 9}, {13 * kStep + 9, 0x95, 70, 9}}, 512, 14},
    };
    // Rendered once at the default block of 64 and used for all the cases, whatever their block
    // size.
    const std::vector<Event> plain = render(kGroove, {}, 4);
    ASSERT_GT(noteOns(plain).size(), 40u);
    // The four bars last 384000 frames. After a restart at step 6 (frame 36000) 348000 of them are
    // left, so the plain run is cut there for the comparison.
    const int64_t end = 4 * 16 * kStep;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Event> events = render(kGroove, c.incoming, 4, c.block);
        const int64_t restart = c.restartStep * kStep;
        EXPECT_EQ(window(events, 0, 0, restart), window(plain, 0, 0, restart)) << "before the restart, as ever";
        EXPECT_EQ(window(events, restart, restart, end), window(plain, 0, 0, end - restart))
            << "after it, the hits from the start of a cycle";
    }
}

TEST(LiveInputRender, RestartsAndTranspositionsTogether)
{
    // The rings hit at steps 0 and 8 of the cycle, so the second hit shows whether the position
    // really went back to 0.
    const std::string document = kHeader + "drum 0\ninputTranspose 1\ninputRestart 1\n"
        + "ring note=60 hits=1 steps=16 accent=0\nring note=72 hits=1 steps=16 rotation=8 accent=0\n";
    const std::vector<Event> events = render(document, {{3 * kStep + 50, 0x90, 62, 100}}, 1);
    // The note at frame 18050 takes effect at step 4: the cycle starts over there, two semitones
    // up, giving 62 at step 4 and 74 at step 4 + 8 = 12. Without the restart 74 would come at step
    // 8.
    const std::vector<Event> expected = {{0, 0x90, 60, 127}, {4 * kStep, 0x90, 62, 127}, {12 * kStep, 0x90, 74, 127}};
    EXPECT_EQ(noteOns(events), expected);
}

TEST(LiveInputRender, SteeringNotesAreConsumedAndEverythingElsePasses)
{
    const std::vector<Event> incoming = {
        {200, 0xB0, 1, 64},   {300, 0x91, 64, 100}, {400, 0xE0, 0, 70},   {500, 0x81, 64, 0},
        {600, 0xC0, 5, 0},    {700, 0x9E, 50, 0},   {800, 0xD3, 33, 0},   {900, 0xA0, 60, 20},
        {7000, 0xB5, 7, 100}, {9000, 0x90, 62, 80}, {9100, 0x80, 62, 64},
    };
    // The incoming events less every note-on and note-off, including the velocity 0 one at frame
    // 700. Note-offs are consumed along with the note-ons although they steer nothing.
    const std::vector<Event> passing = {
        {200, 0xB0, 1, 64}, {400, 0xE0, 0, 70},  {600, 0xC0, 5, 0},
        {800, 0xD3, 33, 0}, {900, 0xA0, 60, 20}, {7000, 0xB5, 7, 100},
    };
    struct Case {
        const char* modes;
        bool notesPass;
        int ours; // note-ons of our own ring
    };
    // The ring plays steps 0, 4, 8 and 12; restarted at steps 1 and 2 it plays 0, 1, 2, 6, 10 and 14.
    const Case cases[] = {
        {"", true, 4},
        {"inputTranspose 1\n", false, 4},
        {"inputRestart 1\n", false, 6},
        {"inputTranspose 1\ninputRestart 1\n", false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        // Channel 16 sets the ring's events apart, as no incoming event uses it: a low nibble of
        // 15 is ours, anything else was played in.
        const std::vector<Event> events
            = render(kHeader + "channel 16\n" + c.modes + "ring note=36 hits=4 steps=16\n", incoming, 1);
        std::vector<Event> theirs;
        std::copy_if(events.begin(), events.end(), std::back_inserter(theirs),
                     [](const Event& e) { return (e.status & 0x0F) != 15; });
        std::vector<Event> expected = passing;
        if (c.notesPass) {
            // The mask 0xE0 ignores the bit in which 0x80 and 0x90 differ, so one test finds
            // note-offs and note-ons on every channel, while 0xA0 and above stay out.
            for (const Event& e : incoming)
                if ((e.status & 0xE0) == 0x80)
                    expected.push_back(e);
            // The notes were appended behind the other events, so the list has to be put back in
            // frame order before it is compared.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Event& a, const Event& b) { return a.frame < b.frame; });
        }
        EXPECT_EQ(theirs, expected);
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(), [](const Event& e) { return isNoteOn(e) && e.status == 0x9F; }),
            c.ours);
    }
}

// Each text breaks one rule: too few or too many numbers, a negative frame, a status of 240 or of
// 127, a data byte of 128, or a word in place of a number.
TEST(LiveInputRender, InputFilesThatAreNotEventLinesAreRefused)
{
    const std::filesystem::path dir = scratch();
    const char* bad[] = {"0 144 60\n",    "0 144 60 100 7\n", "-1 144 60 100\n", "0 240 1 2\n",
                         "0 144 128 1\n", "0 127 1 2\n",      "x 144 60 100\n"};
    int i = 0;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const auto in = dir / ("refused-" + std::to_string(i++) + ".in");
        writeText(in, text);
        // The error output is silenced because these runs are meant to fail. renderedEvents can't
        // be used, as it expects exit code 0.
        const std::string command = std::string("'") + ROTANOVA_RENDER_TOOL + "' --input '" + in.string()
            + "' --events '" + (dir / "refused.events").string() + "' > /dev/null 2>&1";
        // std::system returns a wait status, not the exit code, so it has to be unpacked. Asking
        // for exactly 2 keeps other failures from counting as a refusal, such as the shell's 127
        // when the tool isn't found.
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
}

} // namespace
