// Where rings hit, how long the cycle is, and the notes one step
// produces, with the random draws in their fixed order.

#include "EuclideanRhythm.hpp"
#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace rotanova::test {
namespace {

// Each draw adds kMulberry32Increment to the 32-bit state once, so the state alone tells how many
// draws were made. The draw-counting tests further down depend on that, and their replays depend
// on the exact sequence pinned here.
TEST(Mulberry32, DrawsTheReferenceSequence)
{
    // Values of the reference mulberry32 (as the page's JavaScript computes them).
    uint32_t state = 1;
    EXPECT_DOUBLE_EQ(mulberry32Draw(state), 0.6270739405881613);
    EXPECT_DOUBLE_EQ(mulberry32Draw(state), 0.002735721180215478);
    EXPECT_DOUBLE_EQ(mulberry32Draw(state), 0.5274470399599522);
    EXPECT_DOUBLE_EQ(mulberry32Draw(state), 0.9810509674716741);
    // Unsigned arithmetic, so the comparison also holds when the state wraps past 32 bits.
    EXPECT_EQ(state, 1u + 4u * kMulberry32Increment);
    // Zero is a valid seed: the step is added to the state, so the generator does not get stuck at
    // 0.
    state = 0;
    EXPECT_DOUBLE_EQ(mulberry32Draw(state), 0.26642920868471265);
}

// One row of the table. The fields are filled by position, steps before hits, while makeRing takes
// hits before steps.
struct EuclidCase {
    int steps, hits, rotation;
    // Hit positions in one turn of the ring, in rising order.
    std::vector<int> positions;
};

class EuclideanPositions : public ::testing::TestWithParam<EuclidCase> { };

TEST_P(EuclideanPositions, RingHitsWhereTheEuclideanTestSays)
{
    const EuclidCase& c = GetParam();
    // The ring goes through a whole engine state rather than a direct call of euclideanHit, so the
    // path from ring fields to hits is covered too.
    auto state = makeState({makeRing(36, c.hits, c.steps, c.rotation)});
    EXPECT_EQ(hitPositions(*state, 0, c.steps), c.positions);
}

// Without rotation, hit k lands on k × steps / hits rounded up: 5 hits on 16 steps give 0, 3.2,
// 6.4, 9.6, 12.8, so 0, 4, 7, 10, 13. Rotation moves the hits later, as in 2 hits rotated by 4,
// which land on 4 and 12. More hits than steps fill every step.
INSTANTIATE_TEST_SUITE_P(
    Table, EuclideanPositions,
    ::testing::Values(EuclidCase{16, 4, 0, {0, 4, 8, 12}}, EuclidCase{16, 4, 1, {1, 5, 9, 13}},
                      EuclidCase{8, 3, 0, {0, 3, 6}}, EuclidCase{16, 5, 0, {0, 4, 7, 10, 13}},
                      EuclidCase{16, 2, 4, {4, 12}}, EuclidCase{16, 8, 0, {0, 2, 4, 6, 8, 10, 12, 14}},
                      EuclidCase{16, 20, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                      EuclidCase{16, 0, 0, {}},
                      // Rotation of the steps count or more wraps (rotation 17 on 16 steps is 1).
                      EuclidCase{16, 4, 17, {1, 5, 9, 13}}));

TEST(EuclideanTest, RejectsIndicesOutsideTheRing)
{
    // An index is valid from 0 to steps - 1. One outside gives no hit and is not wrapped here: 16
    // would otherwise be step 0, which is a hit.
    EXPECT_FALSE(euclideanHit(-1, 16, 4, 0));
    EXPECT_FALSE(euclideanHit(16, 16, 4, 0));
    // Index 0 is a hit for any ring with steps and hits and no rotation, so a false answer here
    // and in the next check can only come from the zero count.
    EXPECT_FALSE(euclideanHit(0, 0, 4, 0));
    EXPECT_FALSE(euclideanHit(0, 16, 0, 0));
    EXPECT_TRUE(euclideanHit(0, 16, 1, 0));
}

TEST(RingHits, PlayedListTakesThePlaceOfTheSpreadAndEndsWithItsCount)
{
    // Spread over 8 steps, these 2 hits would fall on 0 and 4. The result below has 3 and not 4,
    // which shows that the list replaced the spread.
    Ring ring = makeRing(36, 2, 8);
    // The list covers steps 0 to 3 only. Steps 4 to 7 lie past its end and stay silent; the list
    // does not repeat to fill the ring.
    ring.playedCount = 4;
    ring.played[0] = 1;
    ring.played[3] = 1;
    auto state = makeState({ring});
    EXPECT_EQ(hitPositions(*state, 0, 8), (std::vector<int>{0, 3}));

    // A hit count of zero silences the ring even though its played list still holds entries, so
    // hits works as an on switch for the list as well.
    state->rings[0].hits = 0;
    for (int step = 0; step < 8; ++step)
        EXPECT_TRUE(stepEvents(*state, step).empty()) << "step " << step;
}

// One row of the cycle length table: setup edits a state that starts with no rings, and cycle is
// the length expected afterwards, in steps.
struct CycleCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    std::function<void(EngineState&)> setup;
    int32_t cycle;
};

class CycleLengths : public ::testing::TestWithParam<CycleCase> { };

TEST_P(CycleLengths, Table)
{
    auto state = makeState({});
    GetParam().setup(*state);
    EXPECT_EQ(cycleLength(*state), GetParam().cycle);
}

// The rows together give the rule: the longest ring that has hits, or the longest bank span where
// a length sequence applies, rounded up to whole bars and raised to minSteps. With no such ring
// the pattern's steps are taken as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, CycleLengths,
    ::testing::Values(CycleCase{"sixteenAndTwelveRoundToOneBar",
                                [](EngineState& s) {
                                    // The 12-step ring is rounded up to the bar of 16 and does not
                                    // stretch the cycle to 48, the common multiple of the two. It
                                    // is cut off and restarted instead.
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                    s.rings[s.ringCount++] = makeRing(38, 3, 12);
                                },
                                16},
                      CycleCase{"twentyStepsRoundToTwoBars",
                                [](EngineState& s) { s.rings[s.ringCount++] = makeRing(36, 4, 20); }, 32},
                      CycleCase{"noRingWithHitsGivesPatternSteps",
                                [](EngineState& s) {
                                    // 24 comes back although it is no multiple of the 16-step bar,
                                    // so this fallback is not rounded. The 64-step ring has no
                                    // hits and therefore no say.
                                    s.patternSteps = 24;
                                    s.rings[s.ringCount++] = makeRing(36, 0, 64);
                                },
                                24},
                      CycleCase{"mutedRingsCount",
                                [](EngineState& s) {
                                    // 48 steps are three whole bars, so the length need not be a
                                    // power of two. Muting a ring must not change the cycle, or
                                    // the other rings would shift against it.
                                    s.rings[s.ringCount++] = makeRing(36, 4, 48);
                                    s.rings[0].muted = 1;
                                },
                                48},
                      CycleCase{"minStepsRaises",
                                [](EngineState& s) {
                                    s.minSteps = 64;
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                },
                                64},
                      CycleCase{"sharedSequenceSpansItsBanks",
                                [](EngineState& s) {
                                    // A bank is 16 beats, here 16 × 4 = 64 steps. The span comes
                                    // from the number of banks; neither the five entries nor their
                                    // values shorten it.
                                    s.lengths.banks = 1;
                                    s.lengths.count = 5;
                                    s.lengths.seq[0] = 16;
                                    s.lengths.seq[4] = 12;
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                },
                                64},
                      CycleCase{"sequenceOfZerosIsNoSequence",
                                [](EngineState& s) {
                                    // Four banks would span 256 steps, but all three counted
                                    // entries are 0. A list without a nonzero entry does not
                                    // apply, and the ring's own 16 steps decide.
                                    s.lengths.banks = 4;
                                    s.lengths.count = 3;
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                },
                                16},
                      CycleCase{"eightBanksAtSixteenStepsPerBarIs512",
                                [](EngineState& s) {
                                    // 8 banks × 64 steps = 512. The entry of 7 only has to be
                                    // nonzero to make the sequence apply.
                                    s.lengths.banks = 8;
                                    s.lengths.count = 1;
                                    s.lengths.seq[0] = 7;
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                },
                                512},
                      CycleCase{"patternRingAtFourStepsPerBarIsCappedAt128",
                                [](EngineState& s) {
                                    // 300 steps would be 75 bars of 4. The cycle stops at 32 bars,
                                    // which is 128 steps here, and 512 at 16 steps per bar as in
                                    // the row above.
                                    s.stepsPerBar = 4;
                                    s.patternSteps = 300;
                                    Ring ring = makeRing(36, 4, 16);
                                    ring.fromPattern = 1;
                                    s.rings[s.ringCount++] = ring;
                                },
                                128},
                      CycleCase{"patternRingIgnoresItsManualSequence",
                                [](EngineState& s) {
                                    // A ring that comes from the pattern counts with patternSteps:
                                    // 20 rounds up to 32. Its own 16 steps would give 16, and its
                                    // two banks 128.
                                    s.patternSteps = 20;
                                    Ring ring = makeRing(36, 4, 16);
                                    ring.fromPattern = 1;
                                    ring.manual = 1;
                                    ring.lengths.banks = 2;
                                    ring.lengths.count = 1;
                                    ring.lengths.seq[0] = 5;
                                    s.rings[s.ringCount++] = ring;
                                },
                                32},
                      CycleCase{"manualRingUsesItsOwnSequence",
                                [](EngineState& s) {
                                    // The shared eight banks would give 512. The manual ring does
                                    // not follow them, so its own two banks decide: 2 × 64 = 128.
                                    s.lengths.banks = 8;
                                    s.lengths.count = 1;
                                    s.lengths.seq[0] = 12;
                                    Ring ring = makeRing(36, 4, 16);
                                    ring.manual = 1;
                                    ring.lengths.banks = 2;
                                    ring.lengths.count = 1;
                                    ring.lengths.seq[0] = 5;
                                    s.rings[s.ringCount++] = ring;
                                },
                                128},
                      CycleCase{"ringsBeyondRingCountDoNotCount",
                                [](EngineState& s) {
                                    s.rings[s.ringCount++] = makeRing(36, 4, 16);
                                    // Written without raising ringCount, so the slot is filled but
                                    // not in use. If it counted, the cycle would be 64.
                                    s.rings[1] = makeRing(38, 4, 64);
                                },
                                16},
                      CycleCase{"belowTwoIsOne", [](EngineState& s) { s.patternSteps = 1; }, 1}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

TEST(LengthSequences, SixteenThenTwelveFromBeatFour)
{
    // banks 1, list 16, 0, 0, 0, 12 at 16 steps per bar: the ring's own pattern for
    // four beats, then a 12-step pattern with min(4, 12) hits counted from beat 4.
    auto state = makeState({makeRing(36, 4, 16)});
    state->lengths.banks = 1;
    state->lengths.count = 5;
    state->lengths.seq[0] = 16;
    // The list has one entry per beat, so index 4 starts at step 4 × 4 = 16. The zeros between are
    // no lengths of their own: what was in force goes on.
    state->lengths.seq[4] = 12;
    ASSERT_EQ(cycleLength(*state), 64);
    std::vector<int> expected = {0, 4, 8, 12};
    // 4 hits over 12 steps fall on every third step, and the 48 steps left in the bank hold four
    // full turns, so the spacing runs on unbroken to 61.
    for (int p = 16; p < 64; p += 3)
        expected.push_back(p);
    EXPECT_EQ(hitPositions(*state, 0, 64), expected);
    // The cycle starts over: position 64 is position 0 again.
    EXPECT_TRUE(ringHitAt(*state, 0, 64));
    // Position 65 is position 1, which the 16-step spread leaves empty.
    EXPECT_FALSE(ringHitAt(*state, 0, 65));
}

TEST(LengthSequences, TwelveStepRingRestartsWithTheCycle)
{
    auto state = makeState({makeRing(36, 3, 12)});
    ASSERT_EQ(cycleLength(*state), 16);
    std::vector<int64_t> stepsWithHits;
    // The step keeps counting past the cycle and stepEvents brings it back into it, so 32 steps
    // cover two cycles of 16.
    for (int64_t s = 0; s < 32; ++s)
        if (!stepEvents(*state, s).empty())
            stepsWithHits.push_back(s);
    // Ring steps 0, 4, 8 at cycle positions 0, 4, 8; positions 12 .. 15 play ring
    // steps 0 .. 3 (a hit at 12); position 0 is ring step 0 again.
    EXPECT_EQ(stepsWithHits, (std::vector<int64_t>{0, 4, 8, 12, 16, 20, 24, 28}));
}

TEST(LengthSequences, ThirtyTwoStepRingUnderATwelveEntryScalesItsHits)
{
    // floor(16 × 8 / 32 + 0.5) = 4 hits over 12 steps.
    auto state = makeState({makeRing(36, 8, 32)});
    state->lengths.count = 1;
    // The hit count is scaled by bar and not by entry: 8 hits in 32 steps are 4 in a bar of 16,
    // and all 4 go into the 12 steps, one on every third.
    state->lengths.seq[0] = 12;
    EXPECT_EQ(hitPositions(*state, 0, 24), (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21}));
}

TEST(LengthSequences, EntryEqualToTheRingKeepsItsPlayedList)
{
    // With a played list the hit count only has to be above zero; steps 1 and 2 come from the
    // list. A spread of 1 hit would fall on step 0 instead.
    Ring ring = makeRing(36, 1, 8);
    ring.playedCount = 8;
    ring.played[1] = 1;
    ring.played[2] = 1;
    auto state = makeState({ring});
    state->lengths.count = 2;
    state->lengths.seq[1] = 8; // from beat 1 (step 4): 8 steps, the ring's own length
    // Beat 0 has no entry of its own: the ring's own steps, i = x mod 8. From beat 1
    // on the entry 8 equals the ring's steps: its played list, counted from step 4.
    EXPECT_EQ(hitPositions(*state, 0, 16), (std::vector<int>{1, 2, 5, 6, 13, 14}));
}

TEST(LengthSequences, PatternRingFollowsNoSharedSequenceUnlessManual)
{
    Ring ring = makeRing(36, 4, 16);
    ring.fromPattern = 1;
    auto state = makeState({ring});
    state->lengths.count = 1;
    state->lengths.seq[0] = 12;
    // The shared entry of 12 would put the hits on every third step. Every fourth step shows that
    // the ring kept its own 16.
    EXPECT_EQ(hitPositions(*state, 0, 16), (std::vector<int>{0, 4, 8, 12}));
    // The manual flag switches the ring to its own sequence, also when it comes from the pattern.
    // The list set below has no effect without it.
    state->rings[0].manual = 1;
    state->rings[0].lengths.count = 1;
    state->rings[0].lengths.seq[0] = 12;
    EXPECT_EQ(hitPositions(*state, 0, 16), (std::vector<int>{0, 3, 6, 9, 12, 15}));
}

// Where a ring is in its length sequence (ringLengthAt) and whether it hits there. Each state
// starts with one ring of 16 steps and 4 hits at 16 steps per bar: a beat of 4 steps, a bank
// of 64.
struct LengthLookupCase {
    const char* name;
    std::function<void(EngineState&)> setUp;
    // May be negative or past the cycle; the lookup wraps it.
    int64_t position;
    // Pattern length in force at the position. Zero or a negative number means that nothing plays
    // there.
    int64_t length;
    // Step within that pattern, counted from the beat where the entry started and not from the
    // start of the cycle.
    int64_t index;
    bool hit;
};

// Fills a sequence from its start, one entry per beat, where 0 keeps whatever was in force before.
// Entries past the new count are not cleared but no longer read. The list has to fit in seq.
void setSequence(LengthSequence& lengths, int banks, std::initializer_list<int> entries)
{
    lengths.banks = banks;
    lengths.count = 0;
    for (const int entry : entries)
        lengths.seq[lengths.count++] = static_cast<int16_t>(entry);
}

// Twenty beats of nothing, then 12 from beat 20 (step 80, in the second bank).
void setSecondBankEntry(LengthSequence& lengths)
{
    setSequence(lengths, 2, {});
    // Set by hand, because only entry 20 is written below. Entries 0 to 19 must still be the zeros
    // of a fresh state.
    lengths.count = 21;
    lengths.seq[20] = 12;
}

class LengthLookup : public ::testing::TestWithParam<LengthLookupCase> { };

TEST_P(LengthLookup, HitIsTheRingsPatternAtItsLengthAndIndex)
{
    const LengthLookupCase& c = GetParam();
    auto state = makeState({makeRing(36, 4, 16)});
    c.setUp(*state);
    const RingLength at = ringLengthAt(*state, 0, c.position);
    EXPECT_EQ(at.length, c.length);
    EXPECT_EQ(at.index, c.index);
    EXPECT_EQ(ringHitAt(*state, 0, c.position), c.hit);

    // Over the longest cycle and beyond on both sides, the hit depends on the position only
    // through the lookup: one answer per length and index, none where the length is not one.
    std::map<std::pair<int64_t, int64_t>, bool> hits;
    // Goes through negative positions as well, where a plain remainder would give a negative index
    // and break the range checks below.
    for (int64_t p = -1024; p < 1024; ++p) {
        const RingLength here = ringLengthAt(*state, 0, p);
        const bool hit = ringHitAt(*state, 0, p);
        // Such a length has no valid index range, so the only promise is silence, and the index
        // checks are skipped.
        if (here.length < 1) {
            EXPECT_FALSE(hit) << "position " << p;
            continue;
        }
        EXPECT_GE(here.index, 0) << "position " << p;
        EXPECT_LT(here.index, here.length) << "position " << p;
        // emplace keeps the first answer for a length and index pair and returns it for each later
        // one. The comparison is trivially true the first time and a real check on repeats.
        const auto [seen, added] = hits.emplace(std::pair{here.length, here.index}, hit);
        EXPECT_EQ(seen->second, hit) << "position " << p << ": length " << here.length << " index " << here.index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LengthLookup,
    ::testing::Values(
        LengthLookupCase{"ownStepsWithoutASequence", [](EngineState&) {}, 21, 16, 5, false},
        LengthLookupCase{"ownStepsWrapBelowZero", [](EngineState&) {}, -4, 16, 12, true},
        LengthLookupCase{"sharedBeforeItsFirstEntry",
                         [](EngineState& s) {
                             // Entry 8 sits on beat 4, so it starts at step 16. Position 13 comes
                             // before it and still has the ring's own 16 steps.
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                         },
                         13, 16, 13, false},
        LengthLookupCase{"sharedEntryCountsFromItsBeat",
                         [](EngineState& s) {
                             // 22 - 16 = 6 within the 8 steps. The ring's 4 hits fall on 0, 2, 4
                             // and 6 there, so this is a hit.
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                         },
                         22, 8, 6, true},
        LengthLookupCase{"sharedEntryHoldsToTheBanksEnd",
                         [](EngineState& s) {
                             // 63 - 16 = 47, and 47 mod 8 = 7, an odd index between the hits.
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                         },
                         63, 8, 7, false},
        LengthLookupCase{"belowZeroWrapsIntoTheBank",
                         [](EngineState& s) {
                             // -2 wraps to 62 in the bank of 64, and (62 - 16) mod 8 = 6. Wrapping
                             // by the entry's length instead of the bank would count from the
                             // wrong beat.
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                         },
                         -2, 8, 6, true},
        LengthLookupCase{"secondBankKeepsTheLastEntry",
                         [](EngineState& s) {
                             // The second bank has no entry of its own and does not reset the
                             // count: (100 - 16) mod 8 = 4.
                             setSequence(s.lengths, 2, {0, 0, 0, 0, 8});
                         },
                         100, 8, 4, true},
        LengthLookupCase{"secondBankEntryStartsAtItsBeat", [](EngineState& s) { setSecondBankEntry(s.lengths); }, 80,
                         12, 0, true},
        LengthLookupCase{"secondBankEntryHoldsToTheEnd", [](EngineState& s) { setSecondBankEntry(s.lengths); }, 127, 12,
                         11, false},
        LengthLookupCase{"beforeTheSecondBankEntryTheRingsOwnSteps",
                         [](EngineState& s) { setSecondBankEntry(s.lengths); }, 79, 16, 15, false},
        LengthLookupCase{"twoBanksStartAgain", [](EngineState& s) { setSecondBankEntry(s.lengths); }, 128, 16, 0, true},
        LengthLookupCase{"manualRingFollowsItsOwn",
                         [](EngineState& s) {
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                             s.rings[0].manual = 1;
                             // Entry 3 starts on beat 2, at step 8, so position 15 has index 7 mod
                             // 3 = 1. The 4 hits are limited to the 3 steps, and each of them
                             // plays.
                             setSequence(s.rings[0].lengths, 1, {0, 0, 3});
                         },
                         15, 3, 1, true},
        LengthLookupCase{"manualRingWithoutOneOfItsOwn",
                         [](EngineState& s) {
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                             // Manual without a list of its own means the ring's own 16 steps.
                             // Falling back to the shared list would give length 8 here.
                             s.rings[0].manual = 1;
                         },
                         21, 16, 5, false},
        LengthLookupCase{"patternRingIgnoresTheShared",
                         [](EngineState& s) {
                             setSequence(s.lengths, 1, {0, 0, 0, 0, 8});
                             s.rings[0].fromPattern = 1;
                         },
                         21, 16, 5, false},
        LengthLookupCase{"ringPlaysBeforeANegativeEntry",
                         [](EngineState& s) {
                             setSequence(s.lengths, 1, {0, -3});
                         },
                         0, 16, 0, true},
        LengthLookupCase{"negativeEntryIsSilent",
                         [](EngineState& s) {
                             // The entry starts at step 4 and is not skipped like a 0: it stays in
                             // force and is returned as it is. The index is the remainder of 63 -
                             // 4 = 59 by 3, which is 2.
                             setSequence(s.lengths, 1, {0, -3});
                         },
                         63, -3, 2, false},
        LengthLookupCase{"entryAfterANegativeOnePlays",
                         [](EngineState& s) {
                             // A negative entry silences only until the next nonzero one. The 5 on
                             // beat 3 starts afresh at step 12.
                             setSequence(s.lengths, 1, {0, -3, 0, 5});
                         },
                         12, 5, 0, true},
        LengthLookupCase{"entryOfTheRingsLengthKeepsItsPlayedList",
                         [](EngineState& s) {
                             // A reference to the slot in the state, so the assignment replaces
                             // the 16-step ring there. Index 0 tells the two patterns apart: a
                             // spread of 1 hit plays on it, the list does not.
                             Ring& ring = s.rings[0];
                             ring = makeRing(36, 1, 8);
                             ring.playedCount = 8;
                             ring.played[1] = 1;
                             ring.played[2] = 1;
                             setSequence(s.lengths, 1, {0, 8});
                         },
                         4, 8, 0, false},
        // A beat of 3 steps; the 16-step ring is scaled to the bar first: round(12 × 4 / 16) = 3
        // hits over 6, where 4 would hit at index 3.
        LengthLookupCase{"twelveStepsPerBarCountsBeatsOfThree",
                         [](EngineState& s) {
                             // With beats of 3 steps the entry on beat 1 starts at step 3, so
                             // position 6 has index 3. Three hits over 6 steps fall on 0, 2 and 4.
                             s.stepsPerBar = 12;
                             setSequence(s.lengths, 1, {0, 6});
                         },
                         6, 6, 3, false},
        LengthLookupCase{"ringWithoutStepsIsNone", [](EngineState& s) { s.rings[0].steps = 0; }, 5, 0, 0, false}),
    [](const ::testing::TestParamInfo<LengthLookupCase>& info) { return std::string(info.param.name); });

TEST(LengthLookup, NoRingOutsideTheRecord)
{
    auto state = makeState({makeRing(36, 4, 16)});
    // The first index on either side of the array. Both must give a zero length instead of reading
    // outside the rings.
    for (const int ring : {-1, kMaxRings}) {
        const RingLength at = ringLengthAt(*state, ring, 3);
        EXPECT_EQ(at.length, 0) << "ring " << ring;
        EXPECT_EQ(at.index, 0) << "ring " << ring;
        EXPECT_FALSE(ringHitAt(*state, ring, 3)) << "ring " << ring;
    }
}

// Swing and nudge move hits across step borders: which step emits a hit and at
// which offset.
struct ShiftCase {
    const char* name;
    double swing;
    double nudge;
    // Cycle position of the ring's only hit before swing and nudge are added.
    int hitPosition;
    // The step whose stepEvents call returns the hit, which differs from hitPosition once the
    // shift crosses a border.
    int64_t emittingStep;
    // Start within the emitting step, as a fraction of a step from 0 up to but not including 1.
    double offset;
};

class SwingAndNudge : public ::testing::TestWithParam<ShiftCase> { };

TEST_P(SwingAndNudge, HitIsEmittedByTheStepItStartsIn)
{
    const ShiftCase& c = GetParam();
    // The position is passed as the rotation, which moves the single hit from step 0 to where the
    // row wants it.
    Ring ring = makeRing(36, 1, 16, c.hitPosition);
    ring.nudge = c.nudge;
    auto state = makeState({ring});
    state->swing = c.swing;
    // Covers the whole cycle, so a hit that shows up twice, or in the wrong step as well, fails
    // the row too.
    for (int64_t s = 0; s < 16; ++s) {
        const auto events = stepEvents(*state, s);
        if (s == c.emittingStep) {
            // Has to stop the test on failure, since the next line reads the first event.
            ASSERT_EQ(events.size(), 1u) << "step " << s;
            EXPECT_DOUBLE_EQ(events[0].offset, c.offset);
        } else {
            EXPECT_TRUE(events.empty()) << "step " << s;
        }
    }
}

// Swing applies to odd positions only and adds to the nudge: position 1 with 0.5 + 0.5 starts at
// 2.0, so step 2 emits it at offset 0. Position 4 with -0.25 starts at 3.75, which is step 3 at
// 0.75, and position 0 with -0.5 wraps to 15.5.
INSTANTIATE_TEST_SUITE_P(Table, SwingAndNudge,
                         ::testing::Values(ShiftCase{"evenPositionIgnoresSwing", 0.5, 0.0, 0, 0, 0.0},
                                           ShiftCase{"swingDelaysOddPosition", 0.5, 0.0, 1, 1, 0.5},
                                           ShiftCase{"earlyNudgeMovesIntoStepBefore", 0.0, -0.25, 4, 3, 0.75},
                                           ShiftCase{"lateNudgeStaysInItsStep", 0.0, 0.25, 4, 4, 0.25},
                                           ShiftCase{"swingPlusNudgeReachesNextStep", 0.5, 0.5, 1, 2, 0.0},
                                           ShiftCase{"earlyNudgeWrapsToCycleEnd", 0.0, -0.5, 0, 15, 0.5}),
                         [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(SwingAndNudge, ShiftsOutsideOneStepEitherSideNeverPlay)
{
    // -1.5 falls two steps back and 2.0 exactly two steps on, the first whole step out of reach. A
    // step takes in only hits from itself and its direct neighbours.
    for (const double nudge : {-1.5, 2.0, 5.0}) {
        // Every position is a hit, so one that got through would show up in some step.
        Ring ring = makeRing(36, 16, 16);
        ring.nudge = nudge;
        auto state = makeState({ring});
        for (int64_t s = 0; s < 16; ++s)
            EXPECT_TRUE(stepEvents(*state, s).empty()) << "nudge " << nudge << " step " << s;
    }
}

// Humanize: the second draw of a played hit moves its start by (2u - 1) × humanize,
// never before the start of the step.
TEST(Humanize, StartIsShiftedByTheDrawAndClampedAtTheStepStart)
{
    Ring ring = makeRing(36, 1, 16);
    ring.humanize = 0.1;
    auto state = makeState({ring});
    int clamped = 0;
    int late = 0;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        // A second copy of the seed, drawn by hand in the order stepEvents uses, tells the test
        // which random number the hit will get.
        uint32_t replay = seed;
        mulberry32Draw(replay); // chance
        const double uHumanize = mulberry32Draw(replay);
        uint32_t randomState = seed;
        const auto events = stepEvents(*state, 0, randomState);
        ASSERT_EQ(events.size(), 1u);
        // A draw of 0.75 gives 0.5 × 0.1 = 0.05 of a step late; a draw of 0.25 gives -0.05 and is
        // held at 0.
        const double expected = std::max(0.0, (2.0 * uHumanize - 1.0) * 0.1);
        EXPECT_DOUBLE_EQ(events[0].offset, expected) << "seed " << seed;
        EXPECT_GE(events[0].offset, 0.0);
        (expected == 0.0 ? clamped : late) += 1;
    }
    // Both sides of the clamp were seen.
    EXPECT_GT(clamped, 0);
    EXPECT_GT(late, 0);
}

TEST(Chance, ZeroNeverPlaysOneAlwaysPlays)
{
    Ring ring = makeRing(36, 16, 16);
    ring.chance = 0.0;
    auto state = makeState({ring});
    // Passed by reference and carried through both loops, so each step is decided by a new draw.
    // Draws lie from 0 up to but not including 1 and must be below the chance, which makes 0 and 1
    // exact limits.
    uint32_t randomState = 99;
    for (int64_t s = 0; s < 64; ++s)
        EXPECT_TRUE(stepEvents(*state, s, randomState).empty());
    state->rings[0].chance = 1.0;
    for (int64_t s = 0; s < 64; ++s)
        EXPECT_EQ(stepEvents(*state, s, randomState).size(), 1u);
}

struct VelocityCase {
    const char* name;
    double velocity;
    // Share taken off the velocity of hits that are not on a beat; a negative value makes them
    // louder.
    double accent;
    std::vector<int> byPosition; // positions 0 .. 4
};

class Accents : public ::testing::TestWithParam<VelocityCase> { };

TEST_P(Accents, VelocityByCyclePosition)
{
    const VelocityCase& c = GetParam();
    // A hit on every step, so each of the five calls gives exactly one event and positions 0 and 4
    // show the beats.
    Ring ring = makeRing(36, 16, 16);
    ring.velocity = c.velocity;
    ring.accent = c.accent;
    auto state = makeState({ring});
    std::vector<int> velocities;
    for (int64_t s = 0; s < 5; ++s) {
        const auto events = stepEvents(*state, s);
        ASSERT_EQ(events.size(), 1u);
        velocities.push_back(events[0].velocity);
    }
    EXPECT_EQ(velocities, c.byPosition);
}

// The velocity is v × 127 × (1 - accent) rounded to the nearest, the accent only off the beat,
// then held within 1 to 127. For v 0.5 and accent -0.5: 0.5 × 127 × 1.5 = 95.25, so 95. The lower
// limit is 1 because a MIDI note-on with velocity 0 means note off.
INSTANTIATE_TEST_SUITE_P(
    Table, Accents,
    ::testing::Values(VelocityCase{"fullOnTheBeatsAccentOffThem", 1.0, 0.2, {127, 102, 102, 102, 127}},
                      VelocityCase{"velocityZeroIsOne", 0.0, 0.2, {1, 1, 1, 1, 1}},
                      VelocityCase{"velocityAboveOneIsLimited", 2.0, 0.0, {127, 127, 127, 127, 127}},
                      VelocityCase{"halfVelocity", 0.5, 0.5, {64, 32, 32, 32, 64}},
                      VelocityCase{"accentOfOneSilencesToOne", 1.0, 1.0, {127, 1, 1, 1, 127}},
                      VelocityCase{"negativeAccentIsLouderButLimited", 0.5, -0.5, {64, 95, 95, 95, 64}}),
    [](const ::testing::TestParamInfo<VelocityCase>& info) { return std::string(info.param.name); });

// The exact order of the draws: chance, humanize, octave (melodic rings), then per
// sub-hit the velocity draw and the accent draw (off the beat only).
TEST(RandomDraws, FollowTheirFixedOrder)
{
    Ring a = makeRing(60, 16, 16);
    a.chance = 0.6;
    a.humanize = 0.05;
    a.octave = 0.5;
    a.ratchet = 2;
    a.velocity = 0.4;
    // A second bound that differs from the first turns the fixed velocity into a range and costs
    // one draw per sub-hit. accentTo does the same for the accent.
    a.velocityTo = 0.9;
    a.accent = 0.1;
    a.accentTo = 0.3;
    a.length = 2;
    // 8 hits on 16 steps fall on the even positions, and the rotation of 1 moves them to the odd
    // ones, so this ring never plays on a beat.
    Ring b = makeRing(64, 8, 16, 1);
    b.velocityTo = 0.5;
    auto state = makeState({a, b});
    // Only melodic rings make the octave draw, so the order can be checked in full only with drum
    // off.
    state->drum = 0;

    uint32_t randomState = 2024;
    // The same seed in two variables: stepEvents advances one, the hand-written model below the
    // other. They must stay equal after each step.
    uint32_t replay = 2024;
    for (int64_t s = 0; s < 32; ++s) {
        const int64_t p = s % 16;
        std::vector<StepEvent> expected;
        // Ring a: one neighbour (j = 0) passes, every step is a hit.
        if (mulberry32Draw(replay) < a.chance) {
            const double uh = mulberry32Draw(replay);
            const int note = mulberry32Draw(replay) < a.octave ? 72 : 60;
            const double start = std::max(0.0, (2 * uh - 1) * a.humanize);
            for (int k = 0; k < 2; ++k) {
                const double v = 0.4 + 0.5 * mulberry32Draw(replay);
                // On a beat the accent is neither applied nor drawn. A played step of ring a
                // therefore takes 3 + 2 = 5 draws on a beat and 3 + 4 = 7 off it.
                double factor = 1.0;
                if (p % 4 != 0)
                    factor = 1.0 - (0.1 + 0.2 * mulberry32Draw(replay));
                const int velocity = std::clamp(static_cast<int>(std::floor(v * 127 * factor + 0.5)), 1, 127);
                // The humanized start is shared by both sub-hits, which then lie half a step
                // apart. Their length is 0.8 / 2 = 0.4; the ring's length of 2 plays no part once
                // it ratchets.
                expected.push_back(StepEvent{note, velocity, start + k / 2.0, 0.4});
            }
        }
        // Ring b: hits on odd positions, chance 1 (still drawn), accent fixed.
        if (p % 2 == 1 && mulberry32Draw(replay) < 1.0) {
            // Drawn and thrown away: with humanize at 0 the start does not move, but the draw is
            // still made and has to be counted.
            const double uh = mulberry32Draw(replay);
            (void)uh;
            // An octave chance of 0 can never pass, yet it takes its draw. Turning octave or
            // humanize down to 0 so leaves later draws in place.
            const int note = mulberry32Draw(replay) < 0.0 ? 76 : 64;
            // The range runs from the lower bound up, here 0.5 to 1, although the lower one stands
            // in velocityTo.
            const double v = 0.5 + 0.5 * mulberry32Draw(replay);
            const int velocity = static_cast<int>(std::floor(v * 127 * 0.8 + 0.5));
            expected.push_back(StepEvent{note, velocity, 0.0, 0.9});
        }
        // Events come in ring order, a before b, and within a ring in sub-hit order, which lets
        // the lists be compared index by index.
        const auto events = stepEvents(*state, s, randomState);
        ASSERT_EQ(events.size(), expected.size()) << "step " << s;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].note, expected[i].note) << "step " << s << " event " << i;
            EXPECT_EQ(events[i].velocity, expected[i].velocity) << "step " << s << " event " << i;
            EXPECT_DOUBLE_EQ(events[i].offset, expected[i].offset) << "step " << s << " event " << i;
            EXPECT_DOUBLE_EQ(events[i].length, expected[i].length) << "step " << s << " event " << i;
        }
        // Catches a draw too many or too few in the very step where it happens, even if all events
        // still match.
        EXPECT_EQ(randomState, replay) << "step " << s;
    }
}

TEST(RandomDraws, SkippedRingsAndMissedStepsDrawNothing)
{
    Ring muted = makeRing(36, 16, 16);
    muted.muted = 1;
    Ring sparse = makeRing(38, 1, 16);
    auto state = makeState({muted, sparse});
    uint32_t randomState = 7;
    // Step 1 is empty in the one-hit ring. No chance is drawn for a position without a hit, and
    // none for a muted ring even where it has one.
    stepEvents(*state, 1, randomState); // no hit of the sparse ring, the muted ring skipped
    EXPECT_EQ(randomState, 7u);
    stepEvents(*state, 0, randomState); // drum hit: chance and humanize only
    EXPECT_EQ(randomState, 7u + 2u * kMulberry32Increment);
}

// One row: a ring with a single hit, its sub-hit count and length, and what step 0 must return.
struct RatchetCase {
    const char* name;
    bool drum;
    int ratchet;
    int length;
    std::vector<double> offsets;
    // Expected length of each sub-hit, in steps.
    double noteLength;
};

class Ratchets : public ::testing::TestWithParam<RatchetCase> { };

TEST_P(Ratchets, SubHitsAndLengths)
{
    const RatchetCase& c = GetParam();
    Ring ring = makeRing(40, 1, 16);
    ring.ratchet = c.ratchet;
    ring.length = c.length;
    auto state = makeState({ring});
    state->drum = c.drum ? 1 : 0;
    const auto events = stepEvents(*state, 0);
    ASSERT_EQ(events.size(), c.offsets.size());
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_DOUBLE_EQ(events[k].offset, c.offsets[k]);
        EXPECT_DOUBLE_EQ(events[k].length, c.noteLength);
        EXPECT_EQ(events[k].note, 40);
    }
}

// A single hit lasts 0.9 of a step on a drum ring whatever its length, and 0.9 × length on a
// melodic one: 4 × 0.9 = 3.6. With n sub-hits each lasts 0.8 / n on both kinds, which leaves a gap
// before the next. A ratchet of 0 gives no events, so its length is never compared.
INSTANTIATE_TEST_SUITE_P(
    Table, Ratchets,
    ::testing::Values(RatchetCase{"threeOnADrumRing", true, 3, 1, {0.0, 1.0 / 3, 2.0 / 3}, 0.8 / 3},
                      RatchetCase{"fourOnAMelodicRing", false, 4, 4, {0.0, 0.25, 0.5, 0.75}, 0.2},
                      RatchetCase{"oneOnADrumRing", true, 1, 4, {0.0}, 0.9},
                      RatchetCase{"oneOnAMelodicRingOfLengthFour", false, 1, 4, {0.0}, 3.6},
                      RatchetCase{"zeroPlaysNothing", true, 0, 1, {}, 0.0}),
    [](const ::testing::TestParamInfo<RatchetCase>& info) { return std::string(info.param.name); });

TEST(Octave, MelodicOctaveIsLimitedTo127AndDrumRingsIgnoreIt)
{
    Ring ring = makeRing(120, 16, 16);
    // A chance of 1 passes on every draw, so the result does not depend on the seed. 120 + 12 =
    // 132 is held at 127, the highest MIDI note.
    ring.octave = 1.0;
    auto state = makeState({ring});
    state->drum = 0;
    for (int64_t s = 0; s < 16; ++s) {
        const auto events = stepEvents(*state, s);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].note, 127);
    }
    state->rings[0].note = 50;
    EXPECT_EQ(stepEvents(*state, 0)[0].note, 62);
    // The ring keeps its octave chance of 1; the drum flag alone must stop both the jump to 62 and
    // the draw for it.
    state->drum = 1;
    uint32_t randomState = 5;
    EXPECT_EQ(stepEvents(*state, 0, randomState)[0].note, 50);
    EXPECT_EQ(randomState, 5u + 2u * kMulberry32Increment); // no octave draw
}

TEST(SoloAndMute, SoloWinsOverMuteAndSilencesTheOthers)
{
    Ring soloedMuted = makeRing(36, 16, 16);
    soloedMuted.muted = 1;
    // Both flags on one ring decide which is stronger: solo plays it in spite of the mute, and
    // silences the ring that has neither flag.
    soloedMuted.soloed = 1;
    Ring plain = makeRing(38, 16, 16);
    Ring muted = makeRing(42, 16, 16);
    muted.muted = 1;
    auto state = makeState({soloedMuted, plain, muted});
    auto events = stepEvents(*state, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, 36);

    // With no solo left the mute counts again, so ring 0 falls silent and the plain ring is the
    // only one heard.
    state->rings[0].soloed = 0;
    events = stepEvents(*state, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, 38);
}

TEST(SoloAndMute, SoloOnARingBeyondRingCountIsNotInForce)
{
    auto state = makeState({makeRing(36, 16, 16)});
    // Filled past ringCount on purpose. If its solo counted, ring 0 would be silenced and the step
    // would be empty.
    state->rings[5] = makeRing(40, 16, 16);
    state->rings[5].soloed = 1;
    EXPECT_EQ(stepEvents(*state, 0).size(), 1u);
}

TEST(EventLimit, OneStepWritesAtMostItsLimit)
{
    // A hand-made state (the reader keeps ratchet at 4 or less) asks for more.
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(36 + r, 16, 16);
        // 16 rings × 30 sub-hits ask for 480 events, well above the limit.
        ring.ratchet = 30;
        state->rings[state->ringCount++] = ring;
    }
    const auto events = stepEvents(*state, 0);
    // Pins the number the cut below is worked out from: 12 × 30 = 360 events fill rings 0 to 11,
    // and 24 more reach 384. The rest is dropped.
    ASSERT_EQ(kMaxStepEvents, 384);
    EXPECT_EQ(events.size(), 384u);
    EXPECT_EQ(events.back().note, 36 + 12); // rings 0 .. 11 full, ring 12 cut at 24 of 30
}

TEST(EventLimit, SixteenRingsOfFourRatchetsStayBelowTheLimit)
{
    auto state = makeState({});
    for (int r = 0; r < kMaxRings; ++r) {
        Ring ring = makeRing(36 + r, 16, 16);
        ring.ratchet = 4;
        // Every second ring gets a nudge that, with the swing below, shifts its odd positions by
        // 1.1. They land in the next step beside that step's own hit, so an even step holds 8 × 4
        // + 8 × 2 × 4 = 96 events.
        ring.nudge = r % 2 == 0 ? 0.0 : 0.6;
        state->rings[state->ringCount++] = ring;
    }
    state->swing = 0.5; // odd positions of nudged rings reach the next step
    for (int64_t s = 0; s < 4; ++s)
        EXPECT_LE(stepEvents(*state, s).size(), 192u);
}

TEST(Views, MelodyViewSilencesTheRings)
{
    auto state = makeState({makeRing(36, 16, 16)});
    // The ring still has a hit on step 0, so the empty result comes from the view alone.
    state->view = EngineView::melody;
    EXPECT_TRUE(stepEvents(*state, 0).empty());
}

TEST(Views, NoRingsNoEvents)
{
    auto state = makeState({});
    EXPECT_TRUE(stepEvents(*state, 0).empty());
}

TEST(Playhead, PositionInTheRingsOrMelodyCycle)
{
    auto state = makeState({makeRing(36, 4, 16)});
    EXPECT_EQ(playheadStep(*state, 23), 7);
    // Steps before the start count back from the end of the cycle. -17 lies more than one cycle
    // back and gives 15 as well, so adding the length once would not be enough.
    EXPECT_EQ(playheadStep(*state, -1), 15);
    EXPECT_EQ(playheadStep(*state, -17), 15);
    state->view = EngineView::melody;
    // In the melody view the melody's steps set the cycle and the ring is ignored: 23 mod 12 = 11,
    // where the ring's 16 would give 7.
    state->melody.steps = 12;
    EXPECT_EQ(playheadStep(*state, 23), 11);
    state->melody.steps = 1;
    EXPECT_EQ(playheadStep(*state, 23), 0);
}

} // namespace
} // namespace rotanova::test
