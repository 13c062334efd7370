// The editor page's way into the generator: a C interface over the engine document reader,
// the Euclidean test, the step generator's hit, length sequence, rate, velocity and cycle
// functions and the melody generator, built as the WebAssembly module the page embeds
// (page/CMakeLists.txt). The page writes an engine document into the text buffer, has it
// read, then asks about that state. One state at a time, as the page's one script thread asks.

#include "EngineDocument.hpp"
#include "EuclideanRhythm.hpp"
#include "MelodyGenerator.hpp"
#include "StepGenerator.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#define ROTANOVA_EXPORT(name) extern "C" __attribute__((export_name(name)))

// A real in [0, 1) from the page's random source, for the velocity and accent ranges.
extern "C" __attribute__((import_module("env"), import_name("draw"))) double pageDraw();

namespace {

using namespace rotanova;

std::vector<char> text;
EngineState state;
MelodyCycle melody;
// The longest run of melody notes one call hands back.
constexpr int kMaxNotes = 1024;
int16_t notes[kMaxNotes];

bool validRing(int32_t ring) { return ring >= 0 && ring < std::clamp(state.ringCount, 0, kMaxRings); }

} // namespace

// Room for a document of `size` bytes; the page writes it there and calls readDocument.
ROTANOVA_EXPORT("textBuffer") char* textBuffer(int32_t size)
{
    text.resize(static_cast<std::size_t>(std::max(size, 1)));
    return text.data();
}

// Reads the first `size` bytes of the text buffer; 1 when it was an engine document (the
// state is then the one read), 0 when not (the state is then the default one).
ROTANOVA_EXPORT("readDocument") int32_t readDocument(int32_t size)
{
    const std::size_t length = std::min(static_cast<std::size_t>(std::max(size, 0)), text.size());
    if (parseEngineDocument(std::string_view(text.data(), length), state))
        return 1;
    state = EngineState{};
    return 0;
}

ROTANOVA_EXPORT("euclideanHit") int32_t euclideanHitAt(int32_t index, int32_t steps, int32_t hits, int32_t rotation)
{
    return euclideanHit(index, steps, hits, rotation) ? 1 : 0;
}

ROTANOVA_EXPORT("ringHitAt") int32_t ringHitAtPosition(int32_t ring, int32_t position)
{
    return validRing(ring) && ringHitAt(state, ring, position) ? 1 : 0;
}

// Where the ring is in its length sequence at `position`: the length it plays there (negative: a
// silent entry; 0: no such ring) and the position's index within that length.
ROTANOVA_EXPORT("ringLengthAt") int32_t ringLengthAtPosition(int32_t ring, int32_t position)
{
    return validRing(ring) ? static_cast<int32_t>(ringLengthAt(state, ring, position).length) : 0;
}

ROTANOVA_EXPORT("ringIndexAt") int32_t ringIndexAtPosition(int32_t ring, int32_t position)
{
    return validRing(ring) ? static_cast<int32_t>(ringLengthAt(state, ring, position).index) : 0;
}

ROTANOVA_EXPORT("hitVelocity") int32_t hitVelocityAt(int32_t ring, int32_t position)
{
    if (!validRing(ring))
        return 0;
    return hitVelocityDrawn(state.rings[ring], position, [] { return pageDraw(); });
}

ROTANOVA_EXPORT("cycleLength") int32_t cycleLengthOf() { return cycleLength(state); }

// A ring's rate as the fraction the generator plays it at: `steps` ring steps per `per` song steps.
ROTANOVA_EXPORT("ringRateSteps") int32_t ringRateStepsOf(int32_t ring)
{
    return validRing(ring) ? ringRateOf(state.rings[ring].rate).steps : 1;
}

ROTANOVA_EXPORT("ringRatePer") int32_t ringRatePerOf(int32_t ring)
{
    return validRing(ring) ? ringRateOf(state.rings[ring].rate).per : 1;
}

// How many ring steps the ring plays in each cycle of `cycle` song steps.
ROTANOVA_EXPORT("ringStepsPerCycle") int32_t ringStepsPerCycleOf(int32_t ring, int32_t cycle)
{
    if (!validRing(ring))
        return 0;
    return static_cast<int32_t>(std::min<int64_t>(ringStepsPerCycle(state.rings[ring], std::max(cycle, 0)), INT32_MAX));
}

// The ring's own step that plays at the start of song step `songStep` of a cycle, at its rate.
ROTANOVA_EXPORT("ringStepPlaying") int32_t ringStepPlayingAt(int32_t ring, int32_t songStep)
{
    if (!validRing(ring))
        return 0;
    const int64_t step = ringStepPlaying(ringRateOf(state.rings[ring].rate), songStep);
    return static_cast<int32_t>(std::clamp<int64_t>(step, INT32_MIN, INT32_MAX));
}

// `count` notes of the state's melody pool (at most kMaxNotes) picked from `seed`; returns
// where they are.
ROTANOVA_EXPORT("melodyNotes") const int16_t* melodyNotesOf(uint32_t seed, int32_t count)
{
    melodyNotes(state.melody, seed, std::clamp(count, 0, kMaxNotes), notes);
    return notes;
}

// Fills the melody record for cycle `cycle`; returns its step count. The steps' notes (-1:
// none), velocities and lengths (in steps) follow from melodyNote, melodyVelocity, melodyLength.
ROTANOVA_EXPORT("melodyCycle") int32_t melodyCycleOf(int32_t cycle)
{
    generateMelodyCycle(state, cycle, melody);
    return melody.count;
}

ROTANOVA_EXPORT("melodyNote") int32_t melodyNoteAt(int32_t step)
{
    return step >= 0 && step < melody.count ? melody.notes[step] : -1;
}

ROTANOVA_EXPORT("melodyVelocity") int32_t melodyVelocityAt(int32_t step)
{
    return step >= 0 && step < melody.count ? melody.velocities[step] : 0;
}

ROTANOVA_EXPORT("melodyLength") double melodyLengthAt(int32_t step)
{
    return step >= 0 && step < melody.count ? melody.lengths[step] : 0.0;
}
