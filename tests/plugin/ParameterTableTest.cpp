/*
 * Pins down the parameter list: index order, names, symbols, ranges and hints are compared with
 * hand-written rows, and starting values are read from a newly built engine. Four global
 * parameters come first, then blocks of six per ring, so a ring parameter's index is 4 + 6 × ring
 * + offset, with rings counted from 0. Each test builds what it needs and shares no state with the
 * others.
 */
#include "ParameterTable.hpp"
#include "RotanovaEngine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace rotanova {
namespace {

TEST(ParameterTable, FirstFourAreSwingChannelAndTheOutputs)
{
    struct Case {
        uint32_t index;
        const char* name;
        const char* shortName;
        const char* symbol;
        const char* unit;
        float minimum, maximum, fallback;
        uint32_t hints;
    };
    const Case cases[] = {
        {0, "Swing", "", "swing", "steps", 0, 0.5f, 0, 1},
        {1, "MIDI Channel", "Channel", "channel", "", 1, 16, 1, 5},
        {2, "Playhead", "", "playhead", "", -1, 2047, -1, 20},
        {3, "Running", "", "running", "", 0, 2, 0, 20},
    };
    for (const auto& c : cases) {
        ParameterInfo info;
        // Asserted rather than expected, so a refused index ends the test before the fields of
        // info are compared.
        ASSERT_TRUE(describeParameter(c.index, info));
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.shortName, c.shortName);
        EXPECT_EQ(info.symbol, c.symbol);
        EXPECT_EQ(info.unit, c.unit);
        EXPECT_EQ(info.minimum, c.minimum);
        EXPECT_EQ(info.maximum, c.maximum);
        EXPECT_EQ(info.fallback, c.fallback);
        EXPECT_EQ(info.hints, c.hints);
    }
}

TEST(ParameterTable, SixPerRingWithNamesSymbolsAndRanges)
{
    struct Case {
        uint32_t index;
        const char* name;
        const char* shortName;
        const char* symbol;
        float minimum, maximum;
        uint32_t hints;
    };
    // Names count rings from 1 but indices count from 0: Ring 3 Hits is 4 + 6 × 2 + 0 = 16, and
    // Ring 16 Mute is 4 + 6 × 15 + 5 = 99. The rows have no fallback column; the starting values
    // are checked through the engine in the last test.
    const Case cases[] = {
        {4, "Ring 1 Hits", "R1 Hits", "ring1_hits", 0, 64, 5},
        {5, "Ring 1 Steps", "R1 Steps", "ring1_steps", 2, 64, 5},
        {6, "Ring 1 Rotation", "R1 Rotation", "ring1_rotation", 0, 63, 5},
        {7, "Ring 1 Velocity", "R1 Velocity", "ring1_velocity", 0, 1, 1},
        {8, "Ring 1 Chance", "R1 Chance", "ring1_chance", 0, 1, 1},
        {9, "Ring 1 Mute", "R1 Mute", "ring1_mute", 0, 1, 7},
        {16, "Ring 3 Hits", "R3 Hits", "ring3_hits", 0, 64, 5},
        {99, "Ring 16 Mute", "R16 Mute", "ring16_mute", 0, 1, 7},
    };
    for (const auto& c : cases) {
        ParameterInfo info;
        ASSERT_TRUE(describeParameter(c.index, info));
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.shortName, c.shortName);
        EXPECT_EQ(info.symbol, c.symbol);
        EXPECT_EQ(info.unit, "");
        EXPECT_EQ(info.minimum, c.minimum);
        EXPECT_EQ(info.maximum, c.maximum);
        EXPECT_EQ(info.hints, c.hints);
    }
    ParameterInfo info;
    // Index 99 is the last parameter, so 100 is the first one that must be refused.
    EXPECT_FALSE(describeParameter(100, info));
}

TEST(ParameterTable, SymbolsAreUnique)
{
    std::set<std::string> symbols;
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        ParameterInfo info;
        ASSERT_TRUE(describeParameter(i, info));
        // insert reports false in second when the symbol is already in the set, so the failure
        // names the repeated symbol.
        EXPECT_TRUE(symbols.insert(info.symbol).second) << info.symbol;
    }
}

TEST(ParameterTable, RingDefaultsComeFromTheDefaultDocument)
{
    auto engine = std::make_unique<RotanovaEngine>();
    for (uint32_t r = 0; r < 16; ++r) {
        SCOPED_TRACE(r);
        const uint32_t base = kFirstRingParameter + 6 * r;
        // Only rings 1, 3 and 7 (r = 0, 2 and 6) start with hits; the others have 16 steps but
        // stay silent.
        const float hits = r == 0 ? 4.0f : r == 2 ? 2.0f : r == 6 ? 8.0f : 0.0f;
        EXPECT_EQ(engine->parameterValue(base + kRingHits), hits);
        EXPECT_EQ(engine->parameterValue(base + kRingSteps), 16.0f);
        EXPECT_EQ(engine->parameterValue(base + kRingRotation), r == 2 ? 4.0f : 0.0f);
        EXPECT_EQ(engine->parameterValue(base + kRingVelocity), 1.0f);
        EXPECT_EQ(engine->parameterValue(base + kRingChance), 1.0f);
        EXPECT_EQ(engine->parameterValue(base + kRingMute), 0.0f);
    }
    // No block has run yet, so both outputs still hold the fallbacks listed in the first test.
    EXPECT_EQ(engine->parameterValue(kParamPlayhead), -1.0f);
    EXPECT_EQ(engine->parameterValue(kParamRunning), 0.0f);
    // Indices past the end read as 0, both just beyond the table and far outside it.
    EXPECT_EQ(engine->parameterValue(100), 0.0f);
    EXPECT_EQ(engine->parameterValue(5000), 0.0f);
}

} // namespace
} // namespace rotanova
