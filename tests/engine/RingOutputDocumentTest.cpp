// Where a ring plays: its own MIDI channel and the controller it sends in place of
// notes. Read leniently, written only when not the default, so every document
// written without them keeps its bytes.

#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "ParsedDocument.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rotanova {
namespace {

using testing::kHeader;
using testing::parsed;

// The tables below fill this by position. All three members are int32_t, so a changed order would
// still compile and quietly swap the expected values.
struct RingOutput {
    int32_t channel;
    int32_t cc;
    int32_t ccRest;
};

// Places the items under test between note=40 and hits=3, so a malformed item that swallowed or
// ended the rest of the line would lose the hits. Empty items leave two spaces in a row, which the
// reader has to accept as well. The checks are EXPECT and not ASSERT because a fatal assertion
// needs a function that returns void.
RingOutput firstRingOf(const std::string& items)
{
    auto s = parsed(kHeader + "ring note=40 " + items + " hits=3\n");
    EXPECT_EQ(s->ringCount, 1);
    EXPECT_EQ(s->rings[0].note, 40) << "the other items still read";
    EXPECT_EQ(s->rings[0].hits, 3) << "the other items still read";
    return {s->rings[0].channel, s->rings[0].cc, s->rings[0].ccRest};
}

// Each row goes through firstRingOf, which also proves that odd text in one item leaves its
// neighbours readable.
TEST(RingOutputDocument, KeysReadLenientlyWithTheirDefaults)
{
    struct Case {
        const char* items;
        RingOutput expected;
    };
    // The three keys treat values outside their range differently. A channel is pulled to the
    // nearest end (17 gives 16, -3 gives 0) and so is ccRest (128 gives 127, -9 gives -1), but a
    // cc above 119 falls back to -1 instead of becoming 119: in MIDI, 120 to 127 are channel mode
    // messages. Fractions are cut, so 2.9 reads as 2. When a key is repeated the last one counts
    // even if it is junk, and keys are case-sensitive.
    const Case cases[] = {
        {"", {0, -1, -1}},
        {"channel=0", {0, -1, -1}},
        {"channel=1", {1, -1, -1}},
        {"channel=10", {10, -1, -1}},
        {"channel=16", {16, -1, -1}},
        {"channel=17", {16, -1, -1}},
        {"channel=99", {16, -1, -1}},
        {"channel=-3", {0, -1, -1}},
        {"channel=2.9", {2, -1, -1}},
        {"channel=", {0, -1, -1}},
        {"channel=-", {0, -1, -1}},
        {"channel=ten", {0, -1, -1}},
        {"cc=-1", {0, -1, -1}},
        {"cc=0", {0, 0, -1}},
        {"cc=74", {0, 74, -1}},
        {"cc=119", {0, 119, -1}},
        {"cc=120", {0, -1, -1}},
        {"cc=127", {0, -1, -1}},
        {"cc=128", {0, -1, -1}},
        {"cc=1000", {0, -1, -1}},
        {"cc=-7", {0, -1, -1}},
        {"cc=7.5", {0, 7, -1}},
        {"cc=", {0, -1, -1}},
        {"cc=cutoff", {0, -1, -1}},
        {"ccRest=-1", {0, -1, -1}},
        {"ccRest=0", {0, -1, 0}},
        {"ccRest=64", {0, -1, 64}},
        {"ccRest=127", {0, -1, 127}},
        {"ccRest=128", {0, -1, 127}},
        {"ccRest=-9", {0, -1, -1}},
        {"ccRest=x", {0, -1, -1}},
        {"ccRest=-", {0, -1, -1}},
        {"channel=2 cc=74 ccRest=0", {2, 74, 0}},
        {"cc=74 cc=11", {0, 11, -1}},
        {"cc=11 cc=junk", {0, -1, -1}},
        {"CC=74 Channel=3 ccrest=5", {0, -1, -1}},
    };
    for (const auto& c : cases) {
        // Names the row in any failure, including the ones reported from inside firstRingOf.
        SCOPED_TRACE(c.items);
        const RingOutput got = firstRingOf(c.items);
        EXPECT_EQ(got.channel, c.expected.channel);
        EXPECT_EQ(got.cc, c.expected.cc);
        EXPECT_EQ(got.ccRest, c.expected.ccRest);
    }
}

// The global line has a space after its word and the ring item has an equals sign. A ring without
// the item keeps 0; it does not take over the global 5.
TEST(RingOutputDocument, TheGlobalChannelLineIsNotARingsChannel)
{
    auto s = parsed(kHeader + "channel 5\nring note=40\nring note=41 channel=3\n");
    EXPECT_EQ(s->channel, 5);
    EXPECT_EQ(s->rings[0].channel, 0);
    EXPECT_EQ(s->rings[1].channel, 3);
}

TEST(RingOutputDocument, WrittenOnlyWhenNotTheDefaultAndReadBack)
{
    struct Case {
        RingOutput values;
        const char* tail; // what follows the played item on the ring line
    };
    // The tails also fix the order of the items: channel, then cc, then ccRest. Zero is a real
    // value for cc and ccRest and has to be written, since their default is -1.
    const Case cases[] = {
        {{0, -1, -1}, ""},
        {{1, -1, -1}, " channel=1"},
        {{16, -1, -1}, " channel=16"},
        {{0, 0, -1}, " cc=0"},
        {{0, 119, -1}, " cc=119"},
        {{0, -1, 0}, " ccRest=0"},
        {{10, 74, 127}, " channel=10 cc=74 ccRest=127"},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<EngineState>();
        s->ringCount = 1;
        s->rings[0].channel = c.values.channel;
        s->rings[0].cc = c.values.cc;
        s->rings[0].ccRest = c.values.ccRest;
        const std::string written = writeEngineDocument(*s);
        SCOPED_TRACE(written);
        // The searched text runs from the played item to the line feed, so it proves both that the
        // tail is complete and that nothing follows it. For the last row it is " played=
        // channel=10 cc=74 ccRest=127" and the line end; for the first it is " played=" directly
        // before the line end.
        EXPECT_NE(written.find(std::string(" played=") + c.tail + "\n"), std::string::npos);
        auto back = parsed(written);
        EXPECT_EQ(back->rings[0].channel, c.values.channel);
        EXPECT_EQ(back->rings[0].cc, c.values.cc);
        EXPECT_EQ(back->rings[0].ccRest, c.values.ccRest);
        // Comparing the whole text again also catches a change in a field that the three checks
        // above do not look at.
        EXPECT_EQ(writeEngineDocument(*back), written);
    }
}

TEST(RingOutputDocument, EveryValidValueRoundTrips)
{
    // 17 channels times 121 cc values make 2057 documents. The assertions are fatal so that one
    // broken rule does not report itself thousands of times.
    for (int32_t channel = 0; channel <= 16; ++channel)
        for (int32_t cc = -1; cc <= 119; ++cc) {
            auto s = std::make_unique<EngineState>();
            s->ringCount = 2;
            // The values go into the second ring and the first stays at its defaults, so a value
            // that lands in the wrong ring is noticed.
            s->rings[1].channel = channel;
            s->rings[1].cc = cc;
            // Covers the whole ccRest range of -1 to 127 without a third loop. The sum before the
            // remainder is 0 to 152, the remainder 0 to 128. Channel 4 with cc 119 gives 128 % 129
            // - 1 = 127; channel 5 with cc 118 gives 129 % 129 - 1 = -1.
            s->rings[1].ccRest = (cc + 1 + 2 * channel) % 129 - 1;
            auto back = parsed(writeEngineDocument(*s));
            ASSERT_EQ(back->rings[1].channel, channel);
            ASSERT_EQ(back->rings[1].cc, cc);
            ASSERT_EQ(back->rings[1].ccRest, s->rings[1].ccRest);
            ASSERT_EQ(back->rings[0].channel, 0);
            ASSERT_EQ(back->rings[0].cc, -1);
            ASSERT_EQ(back->rings[0].ccRest, -1);
        }
}

// Every document this system has written so far: the default, the host tests' documents
// and the reader's seed corpus (the factory programs: tests/plugin/FactoryProgramTest.cpp).
// Written again, they carry none of the new items and every ring line still ends with its
// played item.
TEST(RingOutputDocument, ExistingDocumentsKeepTheirBytes)
{
    // Pins the length of the default document, so a new item written into it by accident fails
    // here first.
    EXPECT_EQ(defaultEngineDocument().size(), 3358u);

    std::vector<std::pair<std::string, std::string>> documents;
    documents.emplace_back("default", defaultEngineDocument());
    const std::filesystem::path source = ROTANOVA_TEST_SOURCE_DIR;
    for (const auto& folder : {source / "hosts" / "documents", source / "fuzz" / "corpus" / "fuzz_engine_document"})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Binary mode keeps the line ends as they are stored on platforms that would translate
            // them.
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            documents.emplace_back(entry.path().filename().string(), bytes.str());
        }
    std::size_t checked = 0;

    for (const auto& [name, text] : documents) {
        SCOPED_TRACE(name);
        // A fresh state for each document, so nothing read from one can show up in the next. The
        // parse comes last in the condition below, and texts the reader rejects are skipped
        // because a seed corpus may hold them on purpose.
        auto state = std::make_unique<EngineState>();
        // Only documents written before rings had a channel, a controller or a rate.
        if (text.find("channel=") != std::string::npos || text.find(" cc=") != std::string::npos
            || text.find("ccRest=") != std::string::npos || text.find(" rate=") != std::string::npos
            || !parseEngineDocument(text, *state))
            continue;
        ++checked;
        const std::string written = writeEngineDocument(*state);
        for (const char* key : {" channel=", " cc=", " ccRest=", " rate="})
            EXPECT_EQ(written.find(key), std::string::npos) << key;
        std::istringstream lines(written);
        // The prefix test can match at position 0 alone. The search for the played item starts at
        // the line's last space, so it succeeds only when that item is the last one: with "
        // played=1 cc=5" the last space belongs to cc and the search finds nothing.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ring ", 0) == 0)
                EXPECT_NE(line.find(" played=", line.rfind(' ')), std::string::npos) << line;
        for (int r = 0; r < state->ringCount; ++r) {
            EXPECT_EQ(state->rings[r].channel, 0);
            EXPECT_EQ(state->rings[r].cc, -1);
            EXPECT_EQ(state->rings[r].ccRest, -1);
            EXPECT_EQ(state->rings[r].rate, 1.0);
        }
    }
    // Without a minimum the test would pass with almost nothing compared, since skipped documents
    // do not fail.
    EXPECT_GE(checked, 10u) << "the fixtures were not found";
}

} // namespace
} // namespace rotanova
