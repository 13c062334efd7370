#include "StepGenerator.hpp"

#include "EuclideanRhythm.hpp"
#include "MelodyGenerator.hpp"
#include "Mulberry32.hpp"

#include <algorithm>
#include <cmath>

namespace rotanova {

namespace {

// The reader keeps stepsPerBar at 4 or more; a hand-made state below that must
// not divide by zero.
int64_t beatSteps(const EngineState& state) noexcept { return std::max<int64_t>(1, stepsPerBeat(state)); }

// The length sequence a ring follows in ringHitAt: its own when manual, none when
// taken from the pattern, else the shared one.
const LengthSequence* hitOwner(const EngineState& state, const Ring& ring) noexcept
{
    if (ring.manual)
        return &ring.lengths;
    if (ring.fromPattern)
        return nullptr;
    return &state.lengths;
}

int sequenceCount(const LengthSequence& lengths) noexcept
{
    return std::clamp<int>(lengths.count, 0, kMaxLengthEntries);
}

bool sequenceInUse(const LengthSequence& lengths) noexcept
{
    const int count = sequenceCount(lengths);
    for (int i = 0; i < count; ++i)
        if (lengths.seq[i] != 0)
            return true;
    return false;
}

// The ring's own pattern at index i of its G steps.
bool ownPatternHit(const Ring& ring, int64_t i) noexcept
{
    if (ring.playedCount > 0)
        return i >= 0 && i < ring.playedCount && i < kMaxPlayed && ring.played[i] != 0;
    return euclideanHit(i, ring.steps, ring.hits, ring.rotation);
}

// A ring step that may start within the song step being generated: its position in its
// own cycle and where it begins after the song step begins, in (1 / per) ring steps.
struct RingStepStart {
    int64_t position = 0;
    int64_t start = 0;
};

// The ring steps whose notes can start within song step q of a cycle of `cycle` song steps,
// in order of start: the last one of the cycle before, this cycle's, the first one of the
// next. Ring step k of a cycle begins k × per / steps song steps after the cycle does; with
// M its start in (1 / per) ring steps after song step q begins, it is a candidate from one
// ring step before q (swing and nudge delay a step by at most one ring step) to half a ring
// step after q ends (nudge brings it forward by at most half).
int ringStepStarts(RingRate rate, int64_t cycle, int64_t q, RingStepStart* out) noexcept
{
    const int64_t n = rate.steps;
    const int64_t d = rate.per;
    // Whole-number rates (the default among them) divide by nothing.
    const bool whole = d == 1;
    const int64_t count = ringStepsInCycle(rate, cycle);
    int found = 0;
    auto consider = [&](int64_t m, int64_t position) {
        if (m >= -d && 2 * m < 2 * n + d && found < kMaxRingStepsPerSongStep)
            out[found++] = RingStepStart{position, m};
    };
    consider((-cycle - q) * n + (count - 1) * d, count - 1);
    const int64_t a = ringStepPlaying(rate, q);
    const int64_t last = a + (whole ? n : n / d) + 2;
    for (int64_t k = std::max<int64_t>(0, a - 1); k < count && k <= last; ++k)
        consider(k * d - q * n, k);
    consider((cycle - q) * n, 0);
    return found;
}

} // namespace

int32_t cycleLength(const EngineState& state) noexcept
{
    const int64_t beat = beatSteps(state);
    const int64_t bar = std::max<int64_t>(1, state.stepsPerBar);
    const int ringCount = std::clamp<int>(state.ringCount, 0, kMaxRings);
    int64_t longest = 0;
    for (int r = 0; r < ringCount; ++r) {
        const Ring& ring = state.rings[r];
        if (ring.hits <= 0)
            continue;
        int64_t length;
        if (ring.fromPattern) {
            length = state.patternSteps;
        } else {
            const LengthSequence& owner = ring.manual ? ring.lengths : state.lengths;
            const int64_t span = sequenceInUse(owner) ? int64_t{owner.banks} * kBankBeats * beat : 0;
            length = std::max<int64_t>(ring.steps, span);
        }
        // Counted in the ring's own steps: in song steps, rounded up.
        const RingRate rate = ringRateOf(ring.rate);
        if (rate.steps != rate.per)
            length = (std::max<int64_t>(length, 0) * rate.per + rate.steps - 1) / rate.steps;
        longest = std::max(longest, length);
    }
    int64_t cycle;
    if (longest > 0) {
        cycle = (longest + bar - 1) / bar * bar;
        cycle = std::min<int64_t>(cycle, beat * kBankBeats * kMaxBanks);
    } else {
        cycle = state.patternSteps;
    }
    cycle = std::max<int64_t>(cycle, state.minSteps);
    if (cycle < 2)
        return 1;
    return static_cast<int32_t>(std::min<int64_t>(cycle, INT32_MAX));
}

int32_t playheadCycleLength(const EngineState& state) noexcept
{
    return state.view == EngineView::melody ? melodyCycleLength(state) : cycleLength(state);
}

int32_t playheadStep(const EngineState& state, int64_t step) noexcept
{
    return static_cast<int32_t>(positiveModulo(step, playheadCycleLength(state)));
}

int64_t ringStepsPerCycle(const Ring& ring, int64_t cycle) noexcept
{
    return ringStepsInCycle(ringRateOf(ring.rate), cycle);
}

RingLength ringLengthAt(const EngineState& state, int ringIndex, int64_t position) noexcept
{
    if (ringIndex < 0 || ringIndex >= kMaxRings)
        return {};
    const Ring& ring = state.rings[ringIndex];
    const int64_t g = ring.steps;
    if (g < 1)
        return {};

    const LengthSequence* owner = hitOwner(state, ring);
    if (owner != nullptr && sequenceInUse(*owner) && owner->banks > 0) {
        const int64_t beat = beatSteps(state);
        const int64_t span = int64_t{owner->banks} * kBankBeats * beat;
        const int count = sequenceCount(*owner);
        const int64_t x = positiveModulo(position, span);
        // The last entry at or before this beat holds until the next one.
        int64_t b = x / beat;
        while (b > 0 && (b >= count || owner->seq[b] == 0))
            --b;
        const int64_t sinceEntry = x - b * beat;
        // Before the first entry the ring's own steps play, counted from the cycle's start.
        const int64_t m = b < count && owner->seq[b] != 0 ? owner->seq[b] : g;
        // sinceEntry is never negative, so the index is in [0, |m|) for a negative entry too.
        return {m, sinceEntry % m};
    }
    return {g, positiveModulo(position, g)};
}

bool ringHitAt(const EngineState& state, int ringIndex, int64_t position) noexcept
{
    const RingLength at = ringLengthAt(state, ringIndex, position);
    // No such ring, or a negative entry: silence.
    if (at.length < 1)
        return false;
    const Ring& ring = state.rings[ringIndex];
    const int64_t g = ring.steps;
    if (at.length == g)
        return ownPatternHit(ring, at.index);
    // Another length re-spreads the hits; a ring longer than a bar is scaled to one first.
    int64_t n = ring.hits;
    if (state.stepsPerBar < g)
        n = static_cast<int64_t>(
            std::floor(static_cast<double>(state.stepsPerBar) * ring.hits / static_cast<double>(g) + 0.5));
    n = std::min(n, at.length);
    return euclideanHit(at.index, at.length, n, ring.rotation);
}

int32_t hitVelocity(const Ring& ring, int64_t position, uint32_t& randomState) noexcept
{
    return hitVelocityDrawn(ring, position, [&randomState] { return mulberry32Draw(randomState); });
}

int generateStep(const EngineState& state, int64_t step, uint32_t& randomState, MelodyCycle& melody,
                 StepEvent* events) noexcept
{
    if (state.view == EngineView::melody)
        return generateMelodyStep(state, step, melody, events);
    const int ringCount = std::clamp<int>(state.ringCount, 0, kMaxRings);
    if (ringCount == 0)
        return 0;

    const int64_t cycle = cycleLength(state);
    const int64_t q = positiveModulo(step, cycle);
    bool anySolo = false;
    for (int r = 0; r < ringCount; ++r)
        anySolo = anySolo || state.rings[r].soloed != 0;

    int written = 0;
    for (int r = 0; r < ringCount; ++r) {
        const Ring& ring = state.rings[r];
        if (ring.hits <= 0)
            continue;
        if (anySolo ? ring.soloed == 0 : ring.muted != 0)
            continue;
        const RingRate rate = ringRateOf(ring.rate);
        // Ring steps to song steps; exact at rate 1, and exact wherever the result is whole.
        const bool songRate = rate.steps == rate.per;
        const auto songSteps
            = [rate, songRate](double ringSteps) { return songRate ? ringSteps : ringSteps * rate.per / rate.steps; };
        RingStepStart starts[kMaxRingStepsPerSongStep];
        const int startCount = ringStepStarts(rate, cycle, q, starts);
        for (int c = 0; c < startCount; ++c) {
            const int64_t p = starts[c].position;
            const int64_t m = starts[c].start;
            const double late = ((p % 2 == 1) ? state.swing : 0.0) * rate.per;
            const double nudge = ring.nudge * rate.per;
            // The step is this song step's when its start falls in it; decided on whole
            // numbers, so each ring step falls in exactly one song step whatever the rounding.
            const double lean = late + nudge;
            if (!(std::fabs(lean) < 1.0e6))
                continue;
            const int64_t within = m + static_cast<int64_t>(std::floor(lean));
            if (within < 0 || within >= rate.steps)
                continue;
            const double shift = songRate ? static_cast<double>(m) + late + nudge
                                          : (static_cast<double>(m) + late + nudge) / rate.steps;
            if (!ringHitAt(state, r, p))
                continue;
            if (mulberry32Draw(randomState) >= ring.chance)
                continue;
            const double uHumanize = mulberry32Draw(randomState);
            int32_t note = ring.note;
            double baseLength = 0.9;
            if (!state.drum) {
                if (mulberry32Draw(randomState) < ring.octave)
                    note += 12;
                baseLength = ring.length * 0.9;
            }
            note = std::min(note, 127);
            if (ring.ratchet <= 0 || written >= kMaxStepEvents)
                continue;
            // A controller ring draws as a note ring does, so changing what it sends
            // leaves every other ring's hits as they were.
            const int32_t channel = ring.channel >= 1 && ring.channel <= 16 ? ring.channel : 0;
            const int32_t controller = ring.cc >= 0 && ring.cc <= 119 ? ring.cc : -1;
            const int32_t rest = controller >= 0 && ring.ccRest >= 0 && ring.ccRest <= 127 ? ring.ccRest : -1;
            double start = shift + songSteps((2.0 * uHumanize - 1.0) * ring.humanize);
            if (start <= 0.0)
                start = 0.0;
            for (int k = 0; k < ring.ratchet && written < kMaxStepEvents; ++k) {
                StepEvent& e = events[written++];
                e.note = note;
                e.velocity = hitVelocity(ring, p, randomState);
                e.offset = start + songSteps(static_cast<double>(k) / ring.ratchet);
                e.length = songSteps(ring.ratchet >= 2 ? 0.8 / ring.ratchet : baseLength);
                e.channel = channel;
                e.controller = controller;
                e.rest = rest;
            }
        }
    }
    return written;
}

} // namespace rotanova
