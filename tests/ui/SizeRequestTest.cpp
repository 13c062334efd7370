/*
 * Runs sizeForRequest over a table of request texts and current window sizes, checking for each
 * row whether a new size comes back and which one. The four numbers in a text are the page's inner
 * width and height, then the wanted width and height. The window's current width divided by the
 * inner width gives the scale for both wanted sides. A request that is malformed, out of bounds or
 * changes nothing yields no size.
 */
#include "SizeRequest.hpp"

#include <gtest/gtest.h>

namespace rotanova {
namespace {

TEST(SizeRequest, ScalesByTheWidthRatioWithinItsLimits)
{
    // Where resizes is false, expected is never read, so those rows leave it as {}.
    struct Case {
        const char* arguments;
        WindowSize current;
        bool resizes;
        WindowSize expected;
    };
    // Worked row: "50 700 200 150" on a 100 x 100 window has the ratio 100 / 50 = 2, so 200 x 150
    // becomes 400 x 300.
    const Case cases[] = {
        // ratio 1500 / 1000 = 1.5 for both sides
        {"1000 700 1000 700", {1500, 900}, true, {1500, 1050}},
        {"1000 700 1000 700", {1500, 1050}, false, {}}, // already that size
        {"1000 500 800 600", {1500, 900}, true, {1200, 900}}, // inner height plays no part
        // thresholds: 50 inner, 200 / 150 wanted
        {"49 700 1000 700", {1000, 700}, false, {}},
        {"50 700 200 150", {100, 100}, true, {400, 300}},
        {"1000 49 1000 700", {1000, 700}, false, {}},
        {"1000 700 199 700", {1000, 700}, false, {}},
        {"1000 700 200 700", {1000, 700}, true, {200, 700}},
        {"1000 700 1000 149", {1000, 700}, false, {}},
        {"1000 700 1000 150", {1000, 700}, true, {1000, 150}},
        // rounding: halves away from zero
        {"1000 700 1001 701", {1500, 700}, true, {1502, 1052}}, // 1501.5, 1051.5
        {"1000 700 1000 700", {1333, 700}, true, {1333, 933}}, // 933.1
        // the 8000 limit
        {"1000 700 8000 700", {1000, 700}, true, {8000, 700}},
        {"1000 700 8001 700", {1000, 700}, false, {}},
        {"1000 700 1000 8001", {1000, 700}, false, {}},
        {"1000 700 4000.5 700", {2000, 700}, false, {}}, // 8001 after scaling
        // malformed
        {"1000 700 1000", {1000, 700}, false, {}},
        {"", {1000, 700}, false, {}},
        {"a b c d", {1000, 700}, false, {}},
        {"nan 700 1000 700", {1000, 700}, false, {}},
        {"1000 700 inf 700", {1000, 700}, false, {}},
        {"1e300 700 1000 700", {1000, 700}, false, {}}, // scales to no size at all
        {"  1000 700 1000 700", {1500, 900}, true, {1500, 1050}}, // leading blanks are skipped
    };
    for (const Case& c : cases) {
        const auto size = sizeForRequest(c.arguments, c.current);
        // A mismatch here ends the whole test, so the rows after it do not run; the message names
        // the row by its text and width.
        ASSERT_EQ(size.has_value(), c.resizes) << c.arguments << " on " << c.current.width;
        if (size) {
            EXPECT_EQ(size->width, c.expected.width) << c.arguments;
            EXPECT_EQ(size->height, c.expected.height) << c.arguments;
        }
    }
}

} // namespace
} // namespace rotanova
