// A ring's rate in the engine document: written "N/D" or "N" only when it is not 1,
// read back for every rate of the set; every other text, and a value outside the set
// in a hand-made state, means 1.

#include "EngineDocument.hpp"
#include "ParsedDocument.hpp"
#include "RingRate.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rotanova {
namespace {

using testing::kHeader;
using testing::parsed;

// The hits item after the rate shows that a bad rate text does not end the reading of its line.
// Texts are passed on unquoted, so one with a space in it splits into two items.
double rateReadFrom(const std::string& text)
{
    auto s = parsed(kHeader + "ring note=40 rate=" + text + " hits=3\n");
    EXPECT_EQ(s->ringCount, 1);
    EXPECT_EQ(s->rings[0].hits, 3) << "the other items still read";
    return s->rings[0].rate;
}

TEST(RingRateDocument, EveryRateIsWrittenAsItsFractionAndReadBack)
{
    struct Case {
        double value;
        const char* text; // empty: not written
    };
    // The values are compared exactly, with no tolerance. For thirds this means the reader has to
    // arrive at the same double as the division written here.
    const Case cases[]
        = {{1.0 / 4, "1/4"}, {1.0 / 3, "1/3"}, {1.0 / 2, "1/2"}, {2.0 / 3, "2/3"}, {3.0 / 4, "3/4"}, {1.0, ""},
           {4.0 / 3, "4/3"}, {3.0 / 2, "3/2"}, {2.0, "2"},       {3.0, "3"},       {4.0, "4"}};
    // Fails when a rate is added to the set without a row in this table.
    ASSERT_EQ(sizeof cases / sizeof cases[0], kRingRateCount);
    for (const Case& c : cases) {
        auto s = std::make_unique<EngineState>();
        s->ringCount = 2;
        s->rings[1].rate = c.value;
        const std::string written = writeEngineDocument(*s);
        SCOPED_TRACE(written);
        // The line feed makes the match exact: " rate=2" followed by a line end cannot be found in
        // " rate=2/3". It also proves that the rate is the last item of its ring line.
        const std::string item = std::string(" rate=") + c.text + "\n";
        if (c.text[0] != '\0')
            EXPECT_NE(written.find(item), std::string::npos);
        else
            EXPECT_EQ(written.find("rate="), std::string::npos);
        // The first and last finds agree when there is one occurrence, and also when there is
        // none, as both are then npos. The row for 1.0 therefore passes too.
        EXPECT_EQ(written.find("rate="), written.rfind("rate=")) << "only the second ring has a rate";
        auto back = parsed(written);
        EXPECT_EQ(back->rings[1].rate, c.value);
        EXPECT_EQ(back->rings[0].rate, 1.0);
        EXPECT_EQ(writeEngineDocument(*back), written);
        if (c.text[0] != '\0')
            EXPECT_EQ(rateReadFrom(c.text), c.value);
    }
}

TEST(RingRateDocument, TextsOutsideTheSetReadAsOne)
{
    // Some of these are well formed but not in the set (5, 7/2, 1/5); others have a zero divisor,
    // a sign, a missing part, trailing characters or a number too large for 32 bits. The text " 2"
    // gives "rate= 2", an empty rate followed by a stray item.
    for (const char* text : {"0/1", "0",  "5",   "7/2", "1/5",   "8",   "-2",   "-1/2", "fast",          "",  "/",
                             "3/",  "/2", "1/0", "0/0", "3/2/1", "1.5", "3/2x", " 2",   "99999999999/2", "+2"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rateReadFrom(text), 1.0);
    }
}

TEST(RingRateDocument, EqualFractionsReadAsTheirRateAndAreWrittenReduced)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // Fractions are matched by value and not by spelling: 6/4 is 1.5, which is written as 3/2. A
    // leading zero is accepted.
    for (const Case& c : {Case{"6/4", "3/2"}, Case{"2/1", "2"}, Case{"02", "2"}, Case{"2/8", "1/4"}, Case{"9/3", "3"},
                          Case{"4/6", "2/3"}}) {
        SCOPED_TRACE(c.text);
        auto s = parsed(kHeader + "ring hits=3 rate=" + c.text + "\n");
        EXPECT_NE(writeEngineDocument(*s).find(std::string(" rate=") + c.written + "\n"), std::string::npos);
    }
}

TEST(RingRateDocument, AValueOutsideTheSetIsNotWrittenAndReadsAsOne)
{
    // 1.5000001 is here to show that a value close to 3/2 is not rounded to it.
    for (double value : {0.0, -1.0, 0.7, 5.0, 1.0 / 5, 1.5000001}) {
        auto s = std::make_unique<EngineState>();
        s->ringCount = 1;
        s->rings[0].rate = value;
        const std::string written = writeEngineDocument(*s);
        EXPECT_EQ(written.find("rate="), std::string::npos) << value;
        EXPECT_EQ(ringRateOf(value).steps, 1);
        EXPECT_EQ(ringRateOf(value).per, 1);
        EXPECT_EQ(parsed(written)->rings[0].rate, 1.0);
    }
}

TEST(RingRateDocument, TheLastRateItemWins)
{
    EXPECT_EQ(parsed(kHeader + "ring rate=2 rate=1/2\n")->rings[0].rate, 0.5);
    // The junk item does not leave the earlier 2 in place; it resets the rate to 1.
    EXPECT_EQ(parsed(kHeader + "ring rate=2 rate=junk\n")->rings[0].rate, 1.0);
}

} // namespace
} // namespace rotanova
