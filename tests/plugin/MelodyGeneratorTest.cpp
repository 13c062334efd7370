// The melody's positions, notes by motion, lengths, velocities and evolve.
// The page computes the same melody (`melodyNotes`); the page's own example
// pins both to one result.

#include "RealtimeTestSupport.hpp"

#include <gtest/gtest.h>

namespace rotanova::test {
namespace {

// The one ring hits on all 16 steps, so a melody view that let rings through would show up at once
// in the silence and event-count tests. Pulses, steps, seed, rotation and note length keep their
// defaults, on which several expected values below rest.
std::unique_ptr<EngineState> melodyState(std::initializer_list<int> pool, MelodyMotion motion = MelodyMotion::walk)
{
    auto state = makeState({makeRing(36, 16, 16)});
    state->view = EngineView::melody;
    MelodySettings& m = state->melody;
    m.present = 1;
    m.motion = motion;
    // Appends from the default count, which has to be zero. The list must fit the pool array, as
    // nothing here checks its size.
    for (int note : pool)
        m.pool[m.poolCount++] = static_cast<int16_t>(note);
    return state;
}

// A negative note marks a step without a note, so pitch 0 still counts as one.
std::vector<int> positions(const MelodyCycle& record)
{
    std::vector<int> out;
    for (int i = 0; i < record.count; ++i)
        if (record.notes[i] >= 0)
            out.push_back(i);
    return out;
}

std::vector<int> notes(const MelodyCycle& record)
{
    std::vector<int> out;
    for (int i = 0; i < record.count; ++i)
        if (record.notes[i] >= 0)
            out.push_back(record.notes[i]);
    return out;
}

// Calls the note picker without the rhythm, so a motion can be checked for any number of hits. `n`
// must not exceed kMaxMelodySteps, and the buffer starts uninitialised: the callee has to fill all
// `n` entries.
std::vector<int> picks(const MelodySettings& melody, uint32_t seed, int n)
{
    int16_t out[kMaxMelodySteps];
    melodyNotes(melody, seed, n, out);
    return std::vector<int>(out, out + n);
}

TEST(MelodyPositions, FivePulsesOverSixteenSteps)
{
    auto state = melodyState({60, 62, 64});
    MelodyCycle record;
    generateMelodyCycle(*state, 0, record);
    EXPECT_EQ(record.count, 16);
    // Step i has a pulse when i × 5 mod 16 < 5: step 4 gives 20 mod 16 = 4 and plays, step 5 gives
    // 25 mod 16 = 9 and rests.
    EXPECT_EQ(positions(record), (std::vector<int>{0, 4, 7, 10, 13}));
}

TEST(MelodyPositions, RotationTurnsThePulsesLater)
{
    auto state = melodyState({60});
    state->melody.rotation = 2;
    MelodyCycle record;
    generateMelodyCycle(*state, 0, record);
    // Each unrotated position plus 2: 0, 4, 7, 10, 13 become 2, 6, 9, 12, 15.
    EXPECT_EQ(positions(record), (std::vector<int>{2, 6, 9, 12, 15}));
}

TEST(MelodyPositions, NoPulsesIsSilentAndMorePulsesThanStepsFillEveryStep)
{
    auto state = melodyState({60});
    state->melody.pulses = 0;
    // 32 steps cover two cycles, so the wrap into the second is checked too.
    for (int64_t s = 0; s < 32; ++s)
        EXPECT_TRUE(stepEvents(*state, s).empty());
    state->melody.pulses = 20;
    // Exactly one event: surplus pulses must not double a note, nor may the full ring add its own.
    for (int64_t s = 0; s < 32; ++s)
        EXPECT_EQ(stepEvents(*state, s).size(), 1u) << "step " << s;
}

TEST(MelodyPositions, AbsentMelodyIsSilent)
{
    auto state = melodyState({60});
    state->melody.present = 0;
    for (int64_t s = 0; s < 16; ++s)
        EXPECT_TRUE(stepEvents(*state, s).empty());
}

TEST(MelodyNotes, PageExampleCMajorWalkSeedOne)
{
    // The page's example: C major over 60 .. 72, walk, seed 1, 5 hits in 16.
    auto state = melodyState({60, 62, 64, 65, 67, 69, 71, 72});
    MelodyCycle record;
    generateMelodyCycle(*state, 0, record);
    // As pool indices the walk is 5, 3, 4, 6, 7. It sets out from index 4 (floor(8 / 2)), so the
    // moves are +1, -2, +1, +2, +1.
    EXPECT_EQ(notes(record), (std::vector<int>{69, 65, 67, 71, 72}));
    std::vector<int> velocities;
    for (int i : positions(record))
        velocities.push_back(record.velocities[i]);
    EXPECT_EQ(velocities, (std::vector<int>{86, 105, 92, 108, 103}));
}

struct MotionCase {
    const char* name;
    MelodyMotion motion;
    std::vector<int> pool;
    int n;
    std::vector<int> expected;
};

class Motions : public ::testing::TestWithParam<MotionCase> { };

TEST_P(Motions, Table)
{
    const MotionCase& c = GetParam();
    // Starts with an empty pool because an initializer_list cannot be built from the case's
    // vector; the loop below fills it.
    auto state = melodyState({}, c.motion);
    for (int note : c.pool)
        state->melody.pool[state->melody.poolCount++] = static_cast<int16_t>(note);
    EXPECT_EQ(picks(state->melody, 1, c.n), c.expected);
}

// "up" and "down" wrap round the pool: with three notes, the fourth hit is back at the first one
// played. The case names become test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Motions,
    ::testing::Values(MotionCase{"up", MelodyMotion::up, {60, 62, 64}, 5, {60, 62, 64, 60, 62}},
                      MotionCase{"down", MelodyMotion::down, {60, 62, 64}, 5, {64, 62, 60, 64, 62}},
                      MotionCase{"upStartsAgainAtTheBottom",
                                 MelodyMotion::up,
                                 {1, 2, 3, 4, 5, 6, 7, 8},
                                 11,
                                 {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3}},
                      MotionCase{"emptyPoolIsSixty", MelodyMotion::random, {}, 3, {60, 60, 60}},
                      MotionCase{"onePoolNoteWalk", MelodyMotion::walk, {67}, 4, {67, 67, 67, 67}},
                      MotionCase{"onePoolNoteRandom", MelodyMotion::random, {67}, 4, {67, 67, 67, 67}},
                      MotionCase{"onePoolNoteChord", MelodyMotion::chord, {67}, 4, {67, 67, 67, 67}},
                      MotionCase{"onePoolNoteUp", MelodyMotion::up, {67}, 4, {67, 67, 67, 67}},
                      MotionCase{"onePoolNoteDown", MelodyMotion::down, {67}, 4, {67, 67, 67, 67}}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

TEST(MelodyNotes, RandomAndChordAndUnknownMotionsFollowTheirDraws)
{
    auto state = melodyState({48, 50, 52, 53, 55, 57, 59, 60, 62, 64});
    MelodySettings& m = state->melody;
    const int pool = m.poolCount;

    m.motion = MelodyMotion::random;
    uint32_t replay = 77;
    std::vector<int> expected;
    // Random spends one draw per note, scaled to an index: with ten notes, a draw of 0.37 gives
    // index 3, note 53.
    for (int k = 0; k < 20; ++k)
        expected.push_back(m.pool[static_cast<int>(mulberry32Draw(replay) * pool)]);
    EXPECT_EQ(picks(m, 77, 20), expected);
    // A value outside the known motions must fall back to random, with the same draws.
    m.motion = static_cast<MelodyMotion>(9);
    EXPECT_EQ(picks(m, 77, 20), expected);

    m.motion = MelodyMotion::chord;
    const int chord[6] = {0, 2, 4, 7, 4, 2};
    // Back to the seed, so that the replay and the call below start from the same draw.
    replay = 77;
    expected.clear();
    for (int k = 0; k < 20; ++k) {
        // One draw per note decides whether the figure's index goes up by 7 places. The result is
        // held at the last pool index: 7 + 7 = 14 becomes 9, note 64.
        const int index = std::min(pool - 1, chord[k % 6] + static_cast<int>(mulberry32Draw(replay) * 2) * 7);
        expected.push_back(m.pool[index]);
    }
    EXPECT_EQ(picks(m, 77, 20), expected);
}

TEST(MelodyNotes, WalkStartsMidPoolAndMovesAtMostTwoPlaces)
{
    auto state = melodyState({60, 62, 64, 65, 67, 69, 71});
    const MelodySettings& m = state->melody;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        const auto walked = picks(m, seed, 64);
        int previous = 3; // floor(7 / 2): the walk starts one move away from it
        for (int note : walked) {
            // A note outside the pool gives poolCount, which the assertion below catches.
            const int index = static_cast<int>(std::find(m.pool, m.pool + m.poolCount, note) - m.pool);
            ASSERT_LT(index, m.poolCount);
            // The first note is measured from index 3, so it lies within indices 1 to 5, notes 62
            // to 69.
            EXPECT_LE(std::abs(index - previous), 2);
            previous = index;
        }
    }
}

TEST(MelodyLengths, OneStepLessOneTickAndCutAtTheCycleEnd)
{
    auto state = melodyState({60});
    // A pulse on every step, so any index holds a length to read.
    state->melody.pulses = 16;
    MelodyCycle record;
    generateMelodyCycle(*state, 0, record);
    // A step of a 16-step bar is 24 ticks, and the note ends one tick early: 23 of 24.
    EXPECT_DOUBLE_EQ(record.lengths[0], 23.0 / 24.0);
    state->melody.noteSteps = 4;
    generateMelodyCycle(*state, 0, record);
    EXPECT_DOUBLE_EQ(record.lengths[0], 95.0 / 24.0);
    // Only three steps are left from step 13, so the four-step note is cut to 3 × 24 - 1 = 71
    // ticks.
    EXPECT_DOUBLE_EQ(record.lengths[13], 71.0 / 24.0);
    EXPECT_DOUBLE_EQ(record.lengths[15], 23.0 / 24.0);
    // 20 steps per bar: a step is 19 ticks.
    state->stepsPerBar = 20;
    generateMelodyCycle(*state, 0, record);
    // A bar of 384 ticks over 20 steps gives 19.2, taken as 19: 4 × 19 - 1 = 75. The cycle still
    // has 16 steps, so index 15 is again the last.
    EXPECT_DOUBLE_EQ(record.lengths[0], 75.0 / 19.0);
    EXPECT_DOUBLE_EQ(record.lengths[15], 18.0 / 19.0);
}

TEST(MelodyVelocities, AlwaysBetween80And120)
{
    auto state = melodyState({60, 64, 67});
    state->melody.steps = 128;
    state->melody.pulses = 128;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // The odd factor spreads the seeds over the 32-bit range; the product wraps, but no two of
        // the 200 coincide.
        state->melody.seed = seed * 2654435761u;
        MelodyCycle record;
        generateMelodyCycle(*state, 0, record);
        for (int i = 0; i < record.count; ++i) {
            EXPECT_GE(record.velocities[i], 80);
            EXPECT_LE(record.velocities[i], 120);
        }
    }
}

// Compares what is heard, exactly and without a tolerance. The seed is left out, as are entries
// past `count`.
bool sameCycle(const MelodyCycle& a, const MelodyCycle& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i)
        if (a.notes[i] != b.notes[i] || a.velocities[i] != b.velocities[i] || a.lengths[i] != b.lengths[i])
            return false;
    return true;
}

TEST(MelodyEvolve, OffRepeatsOnMovesTheSeedOnePerCycle)
{
    auto state = melodyState({60, 62, 64, 65, 67, 69, 71, 72}, MelodyMotion::random);
    state->melody.pulses = 9;
    MelodyCycle first, seventh, reference;
    generateMelodyCycle(*state, 0, first);
    generateMelodyCycle(*state, 7, seventh);
    EXPECT_TRUE(sameCycle(first, seventh));

    state->melody.evolve = 1;
    generateMelodyCycle(*state, 7, seventh);
    EXPECT_EQ(seventh.seed, state->melody.seed + 7);
    // A copy, so the evolving state keeps its own seed for the checks that follow.
    auto shifted = std::make_unique<EngineState>(*state);
    shifted->melody.seed += 7;
    shifted->melody.evolve = 0;
    generateMelodyCycle(*shifted, 0, reference);
    EXPECT_TRUE(sameCycle(seventh, reference));
    generateMelodyCycle(*state, 0, first);
    EXPECT_FALSE(sameCycle(first, seventh));

    // A negative cycle lowers the seed, modulo 2^32.
    state->melody.seed = 0;
    generateMelodyCycle(*state, -1, first);
    EXPECT_EQ(first.seed, 0xFFFFFFFFu);
}

TEST(MelodySteps, EventsCarryTheCycleNoteAtOffsetZero)
{
    auto state = melodyState({60, 62, 64}, MelodyMotion::up);
    state->melody.steps = 8;
    state->melody.pulses = 3; // positions 0, 3, 6 (i × 3 mod 8 < 3)
    std::vector<std::pair<int64_t, int>> played;
    // Starts one cycle before zero: negative steps must wrap upwards, so that -5 is position 3 of
    // its cycle and not a negative index.
    for (int64_t s = -8; s < 16; ++s)
        for (const StepEvent& e : stepEvents(*state, s)) {
            played.emplace_back(s, e.note);
            EXPECT_EQ(e.offset, 0.0);
            EXPECT_DOUBLE_EQ(e.length, 23.0 / 24.0);
        }
    const std::vector<std::pair<int64_t, int>> expected
        = {{-8, 60}, {-5, 62}, {-2, 64}, {0, 60}, {3, 62}, {6, 64}, {8, 60}, {11, 62}, {14, 64}};
    EXPECT_EQ(played, expected);
}

TEST(MelodySteps, UsesNoEngineRandomState)
{
    auto state = melodyState({60, 62, 64, 65}, MelodyMotion::random);
    // Random motion draws for its notes, but from the melody's own seed. The state passed in must
    // come back untouched after four cycles.
    uint32_t randomState = 1234;
    for (int64_t s = 0; s < 64; ++s)
        stepEvents(*state, s, randomState);
    EXPECT_EQ(randomState, 1234u);
}

} // namespace
} // namespace rotanova::test
