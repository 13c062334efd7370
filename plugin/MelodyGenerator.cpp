/*
 * Turns the melody settings into one optional note per step. A step number is split into a cycle
 * and a position, the whole cycle is rebuilt from its seed, and the event at that position is
 * copied out. Within a cycle the hits are counted first, that many notes are picked, and rhythm,
 * velocities and lengths are then laid over them. No state is kept between calls, so steps can be
 * asked for in any order.
 */
#include "MelodyGenerator.hpp"

#include "EuclideanRhythm.hpp"
#include "Mulberry32.hpp"
#include "StepGenerator.hpp"

#include <algorithm>
#include <cmath>

namespace rotanova {

namespace {

// No move is 0, so a walk repeats a note only where the clamp holds it at an end of the pool.
constexpr int kWalkMoves[6] = {-2, -1, -1, 1, 1, 2};
constexpr int kChordPositions[6] = {0, 2, 4, 7, 4, 2};
constexpr int64_t kTicksPerBar = 384;

// floor(u × n) for a draw u in [0, 1), as an index below n.
int scaledIndex(double u, int n) noexcept { return std::min(n - 1, static_cast<int>(std::floor(u * n))); }

} // namespace

void melodyNotes(const MelodySettings& melody, uint32_t seed, int n, int16_t* out) noexcept
{
    const int poolSize = std::clamp<int>(melody.poolCount, 0, kMaxPoolNotes);
    // An empty pool plays key 60 on each hit and draws nothing.
    if (poolSize == 0) {
        for (int k = 0; k < n; ++k)
            out[k] = 60;
        return;
    }
    uint32_t rng = seed;
    // The walk moves before it picks: with 8 pool notes it starts at index 4, so the first note is
    // index 2 to 6.
    int index = poolSize / 2;
    for (int k = 0; k < n; ++k) {
        switch (melody.motion) {
        case MelodyMotion::walk:
            index += kWalkMoves[scaledIndex(mulberry32Draw(rng), 6)];
            index = std::clamp(index, 0, poolSize - 1);
            break;
        case MelodyMotion::up:
            index = k % poolSize;
            break;
        case MelodyMotion::down:
            index = poolSize - 1 - (k % poolSize);
            break;
        case MelodyMotion::chord:
            // Adds 0 or 7 places to the position; the minimum below keeps small pools in range, so
            // with 5 notes both 7 and 14 become 4.
            index = kChordPositions[k % 6] + scaledIndex(mulberry32Draw(rng), 2) * 7;
            index = std::min(index, poolSize - 1);
            break;
        case MelodyMotion::random:
        default:
            index = scaledIndex(mulberry32Draw(rng), poolSize);
            break;
        }
        out[k] = melody.pool[index];
    }
}

int32_t melodyCycleLength(const EngineState& state) noexcept { return state.melody.steps < 2 ? 1 : state.melody.steps; }

void generateMelodyCycle(const EngineState& state, int64_t cycle, MelodyCycle& record) noexcept
{
    const MelodySettings& melody = state.melody;
    const int count = std::clamp<int>(melody.steps, 1, kMaxMelodySteps);
    // Modulo 2^32: a negative cycle lowers the seed.
    const uint32_t seed
        = melody.evolve ? melody.seed + static_cast<uint32_t>(static_cast<uint64_t>(cycle)) : melody.seed;
    record.cycle = cycle;
    record.seed = seed;
    record.count = count;

    // Must use the same test as the loop that fills the record, since `picks` holds exactly one
    // note per hit.
    int hits = 0;
    if (melody.pulses > 0)
        for (int i = 0; i < count; ++i)
            hits += euclideanHit(i, count, melody.pulses, melody.rotation) ? 1 : 0;

    int16_t picks[kMaxMelodySteps];
    melodyNotes(melody, seed, hits, picks);

    for (int i = 0; i < count; ++i) {
        record.notes[i] = -1;
        record.velocities[i] = 0;
        record.lengths[i] = 0.0;
    }
    if (melody.pulses <= 0)
        return;

    const int64_t stepTicks = kTicksPerBar / std::max(1, state.stepsPerBar);
    const int64_t loopTicks = stepTicks * count;
    // Velocities draw from a state of their own, so they never shift the choice of notes.
    uint32_t velocityRng = seed + 7u;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        if (!euclideanHit(i, count, melody.pulses, melody.rotation))
            continue;
        record.notes[i] = picks[k++];
        const double u = mulberry32Draw(velocityRng);
        // Gives 80 to 120, rounded to the nearest.
        record.velocities[i] = static_cast<uint8_t>(std::floor(u * 40.0 + 80.0 + 0.5));
        // A note ends one tick early and never crosses the loop's end: with 24 ticks a step, 16
        // steps and `noteSteps` 2, step 15 is cut from tick 408 to 384 and lasts 23/24 of a step.
        const int64_t endTicks = std::min(loopTicks, stepTicks * (i + int64_t{melody.noteSteps}));
        record.lengths[i] = static_cast<double>(endTicks - stepTicks * i - 1) / static_cast<double>(stepTicks);
    }
}

int generateMelodyStep(const EngineState& state, int64_t step, MelodyCycle& record, StepEvent* events) noexcept
{
    if (!state.melody.present)
        return 0;
    const int64_t length = melodyCycleLength(state);
    const int64_t pos = positiveModulo(step, length);
    const int64_t cycle = (step - pos) / length;
    generateMelodyCycle(state, cycle, record);
    // The cycle length is not capped but the record is, so positions beyond 128 steps stay silent.
    if (pos >= record.count || record.notes[pos] < 0)
        return 0;
    StepEvent& e = events[0];
    e.note = record.notes[pos];
    e.velocity = record.velocities[pos];
    e.offset = 0.0;
    e.length = record.lengths[pos];
    // Channel 0 lies outside 1 to 16, which makes the scheduler use the song's channel.
    e.channel = 0;
    e.controller = -1;
    e.rest = -1;
    return 1;
}

} // namespace rotanova
