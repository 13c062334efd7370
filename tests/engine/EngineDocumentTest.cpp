/*
 * Pins the text form of an engine document in both directions: parseEngineDocument turns lines
 * into an EngineState, writeEngineDocument turns a state back into lines, and formatReal and
 * readNumber handle the numbers inside. The larger reading tests are tables whose lines are added
 * to kHeader and run through parsed, after which the case's lambda examines the state. Unreadable
 * or out-of-range values are clamped, defaulted or ignored rather than refused; a document fails
 * by its header. The locale test changes a setting of the whole process and has to put it back for
 * the tests after it.
 */
#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "ParsedDocument.hpp"
#include "NumberText.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>

namespace rotanova {
namespace {

using testing::kHeader;
using testing::parsed;

TEST(EngineDocumentHeader, OnlyTheFirstTenBytesDecide)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    // "rotanova 1" is exactly ten bytes, so "rotanova 12" passes as well: its tenth byte is the 1
    // and the 2 is not looked at. A leading blank or a byte order mark shifts the text and fails
    // the match.
    const Case cases[] = {
        {"rotanova 1\n", true},
        {"rotanova 1", true},
        {"rotanova 12\nchannel 5\n", true},
        {"rotanova 1 extra words\n", true},
        {"rotanova 2\n", false},
        {"Rotanova 1\n", false},
        {"rotanova\n", false},
        {"rotanova \n1\n", false},
        {"", false},
        {" rotanova 1\n", false},
        {"\xEF\xBB\xBFrotanova 1\n", false},
    };
    for (const auto& c : cases) {
        auto state = std::make_unique<EngineState>();
        // 9 is not the default channel, which is 1, so both an overwritten and a reset state would
        // show after a rejected document.
        state->channel = 9;
        EXPECT_EQ(parseEngineDocument(c.text, *state), c.accepted) << c.text;
        if (!c.accepted)
            EXPECT_EQ(state->channel, 9) << "a rejected document must leave the output untouched: " << c.text;
    }
}

TEST(EngineDocumentHeader, AcceptedDocumentReplacesTheWholeState)
{
    auto state = std::make_unique<EngineState>();
    state->channel = 9;
    state->ringCount = 3;
    // The document names neither channel nor rings, so the 9 and the 3 set above must give way to
    // the defaults 1 and 0 instead of surviving the parse.
    ASSERT_TRUE(parseEngineDocument("rotanova 1\nswing 0.25\n", *state));
    EXPECT_EQ(state->channel, 1);
    EXPECT_EQ(state->ringCount, 0);
    EXPECT_DOUBLE_EQ(state->swing, 0.25);
}

// One row of a reading table: the lines that follow the header, and the expectations on the state
// they give. The lengths, rings and melody tests use it too.
struct GlobalCase {
    const char* lines;
    std::function<void(const EngineState&)> check;
};

// Numbers and words follow different rules. A number may have extra blanks before it and a
// carriage return after it, and a whole-number field cuts the fraction off (7.9 gives 7). A word
// must match exactly: in "view  melody" the second blank belongs to the word, and in "drum 1\r"
// the carriage return does, so neither matches.
TEST(EngineDocumentGlobals, ReadLenientlyAndClamp)
{
    // stepsPerBar lands on a multiple of four between 4 and 64: 18 gives 16, 2 gives 4, 100 gives
    // 64. Swing has no such limit, so 1.5 stays, while nan and the overflowing 1e999 fall back to
    // 0. A missing drum line means 1, but a drum line with anything other than a plain 1 means 0.
    const GlobalCase cases[] = {
        {"channel 0\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 1); }},
        {"channel 17\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 16); }},
        {"channel ten\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 1); }},
        {"channel 7.9\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 7); }},
        {"stepsPerBar 18\n", [](const EngineState& s) { EXPECT_EQ(s.stepsPerBar, 16); }},
        {"stepsPerBar 2\n", [](const EngineState& s) { EXPECT_EQ(s.stepsPerBar, 4); }},
        {"stepsPerBar 100\n", [](const EngineState& s) { EXPECT_EQ(s.stepsPerBar, 64); }},
        {"patternSteps 0\n", [](const EngineState& s) { EXPECT_EQ(s.patternSteps, 1); }},
        {"patternSteps 9999\n", [](const EngineState& s) { EXPECT_EQ(s.patternSteps, 512); }},
        {"minSteps -4\n", [](const EngineState& s) { EXPECT_EQ(s.minSteps, 0); }},
        {"minSteps 1e9\n", [](const EngineState& s) { EXPECT_EQ(s.minSteps, 512); }},
        {"swing  0.25\n", [](const EngineState& s) { EXPECT_DOUBLE_EQ(s.swing, 0.25); }},
        {"swing -\n", [](const EngineState& s) { EXPECT_DOUBLE_EQ(s.swing, 0.0); }},
        {"swing 1.5\n", [](const EngineState& s) { EXPECT_DOUBLE_EQ(s.swing, 1.5); }},
        {"swing nan\n", [](const EngineState& s) { EXPECT_DOUBLE_EQ(s.swing, 0.0); }},
        {"swing 1e999\n", [](const EngineState& s) { EXPECT_DOUBLE_EQ(s.swing, 0.0); }},
        {"view melody\n", [](const EngineState& s) { EXPECT_EQ(s.view, EngineView::melody); }},
        {"view  melody\n", [](const EngineState& s) { EXPECT_EQ(s.view, EngineView::rings); }},
        {"view melody\r\n", [](const EngineState& s) { EXPECT_EQ(s.view, EngineView::rings); }},
        {"view Melody\n", [](const EngineState& s) { EXPECT_EQ(s.view, EngineView::rings); }},
        {"drum 1\r\n", [](const EngineState& s) { EXPECT_EQ(s.drum, 0); }},
        {"drum 0\n", [](const EngineState& s) { EXPECT_EQ(s.drum, 0); }},
        {"drum yes\n", [](const EngineState& s) { EXPECT_EQ(s.drum, 0); }},
        {"", [](const EngineState& s) { EXPECT_EQ(s.drum, 1); }},
        {"channel 3\r\nswing 0.5\r\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.channel, 3);
             EXPECT_DOUBLE_EQ(s.swing, 0.5);
         }},
        {"channel 3\nchannel 5\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 5); }},
        {"\n \nunknown 4\nChannel 9\n", [](const EngineState& s) { EXPECT_EQ(s.channel, 1); }},
        {"channel 4", [](const EngineState& s) { EXPECT_EQ(s.channel, 4); }},
    };
    for (const auto& c : cases) {
        // A failure is reported at the lambda's line in the table; the trace adds the document
        // lines that led to it.
        SCOPED_TRACE(c.lines);
        c.check(*parsed(kHeader + c.lines));
    }
}

// A later line changes just the items it names, so banks and seq can come from different lines.
// The key must be followed by a blank: with a tab there the line is ignored, although a tab
// between two items is accepted.
TEST(EngineDocumentLengths, ListsAndLaterLinesWin)
{
    const GlobalCase cases[] = {
        {"lengths banks=2 seq=1,,2\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.lengths.banks, 2);
             // A failed ASSERT leaves this lambda alone: the entries below are not compared, and
             // the loop goes on with the next case. An empty place between commas counts as an
             // entry of 0, whereas a comma at the end adds none.
             ASSERT_EQ(s.lengths.count, 3);
             EXPECT_EQ(s.lengths.seq[0], 1);
             EXPECT_EQ(s.lengths.seq[1], 0);
             EXPECT_EQ(s.lengths.seq[2], 2);
         }},
        {"lengths seq=4,8,\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.count, 2); }},
        {"lengths seq=\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.count, 0); }},
        {"lengths seq=300,-5,x\n",
         [](const EngineState& s) {
             ASSERT_EQ(s.lengths.count, 3);
             // Entries are held between 0 and 256, and one that is no number becomes 0 but keeps
             // its place in the list.
             EXPECT_EQ(s.lengths.seq[0], 256);
             EXPECT_EQ(s.lengths.seq[1], 0);
             EXPECT_EQ(s.lengths.seq[2], 0);
         }},
        {"lengths banks=0\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.banks, 1); }},
        {"lengths banks=12\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.banks, 8); }},
        {"lengths banks=2 seq=16,12\nlengths banks=3 seq=5\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.lengths.banks, 3);
             // A seq item replaces the whole list: 5 takes the place of 16,12 and the count drops
             // to 1.
             ASSERT_EQ(s.lengths.count, 1);
             EXPECT_EQ(s.lengths.seq[0], 5);
         }},
        {"lengths banks=2 seq=16,12\nlengths banks=4\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.lengths.banks, 4);
             // The second line has no seq, so the two entries of the first line stay.
             EXPECT_EQ(s.lengths.count, 2);
         }},
        {"lengths banks=2 seq=16 banks=5\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.banks, 5); }},
        {"lengths\tbanks=2\n", [](const EngineState& s) { EXPECT_EQ(s.lengths.banks, 1); }},
        {"lengths banks=2\tseq=16\r\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.lengths.banks, 2);
             ASSERT_EQ(s.lengths.count, 1);
             EXPECT_EQ(s.lengths.seq[0], 16);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        c.check(*parsed(kHeader + c.lines));
    }
}

TEST(EngineDocumentLengths, ListStopsAfter128Entries)
{
    std::string seq;
    // Entry i holds i % 7 + 1. The last one kept, at index 127, is therefore 2, while the last one
    // offered, at index 199, is 4; this tells keeping the first 128 from keeping the last.
    for (int i = 0; i < 200; ++i)
        seq += std::to_string(i % 7 + 1) + ",";
    auto s = parsed(kHeader + "lengths seq=" + seq + "\n");
    EXPECT_EQ(s->lengths.count, 128);
    EXPECT_EQ(s->lengths.seq[127], 127 % 7 + 1);
}

TEST(EngineDocumentRings, ItemsAreClampedAndDefaulted)
{
    // Within one line the last value of a key wins, so hits=2 hits=5 gives 5. Unknown keys, an
    // item with an empty key and a word without "=" are passed over without spoiling the items
    // around them.
    const GlobalCase cases[] = {
        {"ring\n",
         [](const EngineState& s) {
             // A bare ring line still makes a ring, filled with the defaults.
             ASSERT_EQ(s.ringCount, 1);
             EXPECT_EQ(s.rings[0].note, 36);
             EXPECT_EQ(s.rings[0].hits, 0);
             EXPECT_DOUBLE_EQ(s.rings[0].accent, 0.2);
         }},
        {"ring steps=1\n", [](const EngineState& s) { EXPECT_EQ(s.rings[0].steps, 2); }},
        {"ring steps=100\n", [](const EngineState& s) { EXPECT_EQ(s.rings[0].steps, 64); }},
        {"ring hits=3.9\n", [](const EngineState& s) { EXPECT_EQ(s.rings[0].hits, 3); }},
        {"ring hits=-2\n", [](const EngineState& s) { EXPECT_EQ(s.rings[0].hits, 0); }},
        {"ring note=200 rotation=99 ratchet=9 length=0\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.rings[0].note, 127);
             EXPECT_EQ(s.rings[0].rotation, 63);
             EXPECT_EQ(s.rings[0].ratchet, 4);
             EXPECT_EQ(s.rings[0].length, 1);
         }},
        {"ring velocityTo=- accentTo=-0.5\n",
         [](const EngineState& s) {
             // -1 stands for "no end value". A "-" gives it, and so does a negative number such as
             // -0.5.
             EXPECT_EQ(s.rings[0].velocityTo, -1.0);
             EXPECT_EQ(s.rings[0].accentTo, -1.0);
         }},
        {"ring velocityTo=0 accentTo=0.75\n",
         [](const EngineState& s) {
             // 0 is a real end value and must not be taken for the -1 that means none.
             EXPECT_EQ(s.rings[0].velocityTo, 0.0);
             EXPECT_EQ(s.rings[0].accentTo, 0.75);
         }},
        {"ring velocity=1.7 chance=-3 nudge=-0.25 humanize=x\n",
         [](const EngineState& s) {
             // These reals are stored as given, even at 1.7 or -3; humanize=x cannot be read and
             // gets its default of 0.
             EXPECT_DOUBLE_EQ(s.rings[0].velocity, 1.7);
             EXPECT_DOUBLE_EQ(s.rings[0].chance, -3.0);
             EXPECT_DOUBLE_EQ(s.rings[0].nudge, -0.25);
             EXPECT_DOUBLE_EQ(s.rings[0].humanize, 0.0);
         }},
        {"ring muted=1 soloed=true manual=1 fromPattern=0\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.rings[0].muted, 1);
             // Flags in an item take the same exact "1" as the global ones, so "true" leaves
             // soloed off.
             EXPECT_EQ(s.rings[0].soloed, 0);
             EXPECT_EQ(s.rings[0].manual, 1);
         }},
        {"ring played=x.x\n",
         [](const EngineState& s) {
             // Each character is one step, x for played and a dot for not, and the length of the
             // string gives playedCount.
             ASSERT_EQ(s.rings[0].playedCount, 3);
             EXPECT_EQ(s.rings[0].played[0], 1);
             EXPECT_EQ(s.rings[0].played[1], 0);
             EXPECT_EQ(s.rings[0].played[2], 1);
         }},
        {"ring banks=3 seq=16,0,0,0,12 note\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.rings[0].lengths.banks, 3);
             // Zeros inside the list are entries like the others, so 16,0,0,0,12 counts five.
             EXPECT_EQ(s.rings[0].lengths.count, 5);
             EXPECT_EQ(s.rings[0].note, 36);
         }},
        {"ring hits=2 hits=5 other=1 =4\n", [](const EngineState& s) { EXPECT_EQ(s.rings[0].hits, 5); }},
        {"ring note=40 hits=3\r\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.rings[0].note, 40);
             EXPECT_EQ(s.rings[0].hits, 3);
         }},
        {"ring note=40\nchannel 2\nring note=41\n",
         [](const EngineState& s) {
             // The channel line between the two ring lines neither ends the list of rings nor is
             // lost itself.
             ASSERT_EQ(s.ringCount, 2);
             EXPECT_EQ(s.rings[1].note, 41);
             EXPECT_EQ(s.channel, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        c.check(*parsed(kHeader + c.lines));
    }
}

TEST(EngineDocumentRings, PlayedStringKeepsTheFirst64)
{
    auto s = parsed(kHeader + "ring played=" + std::string(70, 'x') + "\n");
    // Of the 70 characters, the last six are dropped.
    EXPECT_EQ(s->rings[0].playedCount, 64);
    EXPECT_EQ(s->rings[0].played[63], 1);
}

TEST(EngineDocumentRings, SeventeenthRingLineIsIgnored)
{
    std::string text = kHeader;
    // The notes run from 40 to 56. Finding 55 in the last ring shows that the seventeenth line was
    // dropped and did not overwrite the sixteenth.
    for (int i = 0; i < 17; ++i)
        text += "ring note=" + std::to_string(40 + i) + "\n";
    auto s = parsed(text);
    EXPECT_EQ(s->ringCount, 16);
    EXPECT_EQ(s->rings[15].note, 55);
}

// Unlike a lengths line, a second melody line does not build on the first: it starts again from
// the defaults.
TEST(EngineDocumentMelody, ItemsAndMotionWords)
{
    // The seed is an unsigned 32-bit number. -1 and 4294967296 wrap round to 4294967295 and 0,
    // while the far larger 1e30 ends at the highest value. Motion words are matched with their
    // case, and an unknown one such as "Up" gives walk.
    const GlobalCase cases[] = {
        {"melody\n",
         [](const EngineState& s) {
             EXPECT_EQ(s.melody.present, 1);
             EXPECT_EQ(s.melody.steps, 16);
             EXPECT_EQ(s.melody.pulses, 5);
             EXPECT_EQ(s.melody.motion, MelodyMotion::walk);
             EXPECT_EQ(s.melody.seed, 1u);
         }},
        {"melody motion=chord\n", [](const EngineState& s) { EXPECT_EQ(s.melody.motion, MelodyMotion::chord); }},
        {"melody motion=random\n", [](const EngineState& s) { EXPECT_EQ(s.melody.motion, MelodyMotion::random); }},
        {"melody motion=Up\n", [](const EngineState& s) { EXPECT_EQ(s.melody.motion, MelodyMotion::walk); }},
        {"melody seed=-1\n", [](const EngineState& s) { EXPECT_EQ(s.melody.seed, 4294967295u); }},
        {"melody seed=4294967296\n", [](const EngineState& s) { EXPECT_EQ(s.melody.seed, 0u); }},
        {"melody seed=123.9\n", [](const EngineState& s) { EXPECT_EQ(s.melody.seed, 123u); }},
        {"melody seed=1e30\n", [](const EngineState& s) { EXPECT_EQ(s.melody.seed, 4294967295u); }},
        {"melody steps=0 pulses=200 rotation=-1 noteSteps=99\n",
         [](const EngineState& s) {
             // The lower limits differ: steps cannot fall below 1, but rotation can be 0.
             EXPECT_EQ(s.melody.steps, 1);
             EXPECT_EQ(s.melody.pulses, 128);
             EXPECT_EQ(s.melody.rotation, 0);
             EXPECT_EQ(s.melody.noteSteps, 64);
         }},
        {"melody pool=60,,64\n",
         [](const EngineState& s) {
             // The pool skips an empty place between commas, so 60,,64 gives two notes; the list
             // in seq would store a 0 there.
             ASSERT_EQ(s.melody.poolCount, 2);
             EXPECT_EQ(s.melody.pool[0], 60);
             EXPECT_EQ(s.melody.pool[1], 64);
         }},
        {"melody pool=abc\n",
         [](const EngineState& s) {
             // An entry that is there but unreadable is not skipped: it becomes note 60.
             ASSERT_EQ(s.melody.poolCount, 1);
             EXPECT_EQ(s.melody.pool[0], 60);
         }},
        {"melody pool=200,-3\n",
         [](const EngineState& s) {
             ASSERT_EQ(s.melody.poolCount, 2);
             EXPECT_EQ(s.melody.pool[0], 127);
             EXPECT_EQ(s.melody.pool[1], 0);
         }},
        {"melody steps=8 evolve=1\nmelody pulses=3\n",
         [](const EngineState& s) {
             // steps=8 and evolve=1 came from the first line and are gone, back at 16 and 0;
             // pulses comes from the second.
             EXPECT_EQ(s.melody.steps, 16);
             EXPECT_EQ(s.melody.pulses, 3);
             EXPECT_EQ(s.melody.evolve, 0);
         }},
        {"melody evolve=1\r\n", [](const EngineState& s) { EXPECT_EQ(s.melody.evolve, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        c.check(*parsed(kHeader + c.lines));
    }
}

TEST(EngineDocumentDefault, ParsesIntoTheSixteenDrumRings)
{
    auto s = parsed(defaultEngineDocument());
    EXPECT_EQ(s->view, EngineView::rings);
    EXPECT_EQ(s->drum, 1);
    EXPECT_EQ(s->ringCount, 16);
    EXPECT_EQ(s->melody.present, 0);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Ring& r = s->rings[i];
        EXPECT_EQ(r.note, 36 + i);
        EXPECT_EQ(r.steps, 16);
        // Rings 0, 2 and 6, which are notes 36, 38 and 42, have hits of their own and fromPattern
        // 0. The other thirteen have no hits and fromPattern 1.
        EXPECT_EQ(r.hits, i == 0 ? 4 : i == 2 ? 2 : i == 6 ? 8 : 0);
        EXPECT_EQ(r.rotation, i == 2 ? 4 : 0);
        EXPECT_EQ(r.fromPattern, (i == 0 || i == 2 || i == 6) ? 0 : 1);
        EXPECT_DOUBLE_EQ(r.accent, 0.2);
        EXPECT_EQ(r.velocityTo, -1.0);
    }
}

// The built-in document is made from the ring field table: its bytes are pinned here,
// spelled out as the first ring line with four values changed per ring.
TEST(EngineDocumentDefault, KeepsItsExactBytes)
{
    std::string expected = kHeader
        + "view rings\ndrum 1\nchannel 1\nswing 0\nstepsPerBar 16\npatternSteps 16\n"
          "minSteps 0\nlengths banks=1 seq=\n";
    // The built-in text says accent=0.2, whereas writeEngineDocument gives 0.20000000000000001 for
    // the same value. So this text is not what the writer would produce from the parsed default.
    for (int i = 0; i < 16; ++i) {
        const bool playing = i == 0 || i == 2 || i == 6;
        expected += "ring note=" + std::to_string(36 + i) + " hits="
            + (i == 0       ? "4"
                   : i == 2 ? "2"
                   : i == 6 ? "8"
                            : "0")
            + " steps=16 rotation=" + (i == 2 ? "4" : "0")
            + " velocity=1 velocityTo=- accent=0.2 accentTo=- chance=1 ratchet=1 humanize=0 nudge=0 length=1 "
              "octave=0 muted=0 soloed=0 manual=0 fromPattern="
            + (playing ? "0" : "1") + " banks=1 seq= played=\n";
    }
    // The same size is checked in Base64Test.cpp and LiveInputDocumentTest.cpp, so a change to the
    // default document has to be carried into those tests too.
    EXPECT_EQ(expected.size(), 3358u);
    EXPECT_EQ(defaultEngineDocument(), expected);
}

TEST(EngineDocumentWriter, WritesEveryLineInOrderWithExactNumberForms)
{
    auto s = std::make_unique<EngineState>();
    s->view = EngineView::melody;
    s->drum = 0;
    s->channel = 10;
    s->swing = 0.35;
    s->lengths.banks = 2;
    s->lengths.count = 3;
    // seq[1] keeps its initial 0 and is written as such, giving 16,0,12. In the same way played[1]
    // below becomes the dot in x.x.
    s->lengths.seq[0] = 16;
    s->lengths.seq[2] = 12;
    s->ringCount = 1;
    s->rings[0].velocityTo = 0.5;
    s->rings[0].playedCount = 3;
    s->rings[0].played[0] = 1;
    s->rings[0].played[2] = 1;
    s->melody.present = 1;
    s->melody.seed = 4294967295u;
    // 9 is none of the motions; the writer must still produce a word the reader knows, and writes
    // walk.
    s->melody.motion = static_cast<MelodyMotion>(9);
    s->melody.poolCount = 2;
    s->melody.pool[0] = 60;
    s->melody.pool[1] = 62;
    // Reals are written with up to 17 significant digits, enough for a double to read back
    // unchanged, which is why 0.35 appears as 0.34999999999999998. An end value of -1, here
    // accentTo, is written as "-".
    EXPECT_EQ(writeEngineDocument(*s),
              "rotanova 1\n"
              "view melody\n"
              "drum 0\n"
              "channel 10\n"
              "swing 0.34999999999999998\n"
              "stepsPerBar 16\n"
              "patternSteps 16\n"
              "minSteps 0\n"
              "lengths banks=2 seq=16,0,12\n"
              "ring note=36 hits=0 steps=16 rotation=0 velocity=1 velocityTo=0.5 accent=0.20000000000000001 accentTo=- "
              "chance=1 ratchet=1 humanize=0 nudge=0 length=1 octave=0 muted=0 soloed=0 manual=0 fromPattern=0 banks=1 "
              "seq= played=x.x\n"
              "melody steps=16 pulses=5 rotation=0 motion=walk seed=4294967295 noteSteps=1 evolve=0 pool=60,62\n");
}

TEST(EngineDocumentWriter, WrittenDocumentsReadBackToTheSameState)
{
    const std::string documents[] = {
        defaultEngineDocument(),
        kHeader
            + "view melody\ndrum 0\nchannel 4\nswing 0.125\nstepsPerBar 20\nlengths banks=3 seq=16,0,0,0,12\n"
              "ring note=60 hits=5 steps=13 rotation=2 velocity=0.8 velocityTo=0.3 accent=0.1 accentTo=0.6 "
              "chance=0.9 ratchet=3 humanize=0.05 nudge=-0.2 length=4 octave=0.5 muted=1 soloed=1 manual=1 "
              "fromPattern=1 banks=2 seq=8,,4 played=x..x.x\n"
              "melody steps=12 pulses=7 rotation=3 motion=chord seed=99 noteSteps=2 evolve=1 pool=60,62,64\n",
        kHeader + "swing 3.0000000000000004e-05\nring nudge=1e-300 humanize=123456789012345680000\n",
    };
    for (const auto& text : documents) {
        auto first = parsed(text);
        const std::string written = writeEngineDocument(*first);
        auto second = parsed(written);
        // The first written text is the reference, not the source text, because the writer may
        // spell a number differently: 0.8 in the source comes out with 17 digits. Writing the
        // state read back must then give the same bytes.
        EXPECT_EQ(writeEngineDocument(*second), written);
    }
}

// The writer uses "-" for -1 in plain reals as well, and the reader takes "-" as "use the
// default". An exact -1 therefore does not survive: swing comes back as 0 and chance as 1.
TEST(EngineDocumentWriter, MinusOneInAPlainRealReadsBackAsTheDefault)
{
    auto s = std::make_unique<EngineState>();
    s->swing = -1.0;
    s->ringCount = 1;
    s->rings[0].chance = -1.0;
    const std::string written = writeEngineDocument(*s);
    EXPECT_NE(written.find("swing -\n"), std::string::npos);
    auto back = parsed(written);
    EXPECT_EQ(back->swing, 0.0);
    EXPECT_EQ(back->rings[0].chance, 1.0);
}

TEST(NumberText, FormsAndReadsReals)
{
    EXPECT_EQ(formatReal(1.0), "1");
    EXPECT_EQ(formatReal(0.0), "0");
    EXPECT_EQ(formatReal(0.5), "0.5");
    EXPECT_EQ(formatReal(0.2), "0.20000000000000001");
    EXPECT_EQ(formatReal(-1.0), "-");
    EXPECT_EQ(formatReal(1e-7), "9.9999999999999995e-08");
    // The second argument is what comes back when no finite number can be read, as with an empty
    // text, a lone sign or point, inf, nan or an overflow.
    EXPECT_EQ(readNumber("", 7.0), 7.0);
    EXPECT_EQ(readNumber("-", 7.0), 7.0);
    EXPECT_EQ(readNumber("  2.5\r", 7.0), 2.5);
    EXPECT_EQ(readNumber("+3", 7.0), 3.0);
    EXPECT_EQ(readNumber("1e3", 7.0), 1000.0);
    EXPECT_EQ(readNumber(".", 7.0), 7.0);
    EXPECT_EQ(readNumber("inf", 7.0), 7.0);
    EXPECT_EQ(readNumber("nan", 7.0), 7.0);
    EXPECT_EQ(readNumber("1e999", 7.0), 7.0);
    EXPECT_EQ(readNumber("+-5", 7.0), 7.0);
    // Reading stops at the first character that no longer fits, so the x is ignored. By the same
    // rule "0x10" below is 0 followed by ignored text, not sixteen.
    EXPECT_EQ(readNumber("\t-2e-1x", 7.0), -0.2);
    EXPECT_EQ(readNumber("0x10", 7.0), 0.0);
}

// A host may run with a locale whose decimal mark is a comma; the document must
// not change with it.
TEST(NumberText, IgnoresACommaDecimalLocale)
{
    // Passing nullptr only asks for the current name. The name is copied because a later setlocale
    // call may overwrite the buffer it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    try {
        // Installing a named locale also sets the C locale, so printf-style functions are affected
        // along with the C++ streams. If the locale is missing, its constructor throws before
        // anything has changed, and the skip has nothing to restore.
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (locale-gen it to run this test)";
    }
    char probe[16];
    // Without this probe the checks below could pass merely because the decimal mark had never
    // become a comma.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the locale must really use a decimal comma";

    EXPECT_EQ(formatReal(0.5), "0.5");
    EXPECT_EQ(readNumber("0.25", 0.0), 0.25);
    auto s = parsed(kHeader + "swing 0.25\nring velocity=0.75\n");
    EXPECT_EQ(s->swing, 0.25);
    EXPECT_EQ(s->rings[0].velocity, 0.75);
    const std::string written = writeEngineDocument(*s);
    EXPECT_NE(written.find("swing 0.25\n"), std::string::npos);
    EXPECT_NE(written.find("accent=0.20000000000000001"), std::string::npos);

    // The C++ locale is reset first because this call sets the C locale as well, to "C"; the line
    // after it then brings back the saved name. The checks above are EXPECTs, so a failed one does
    // not return early and leave the comma locale in place.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
} // namespace rotanova
