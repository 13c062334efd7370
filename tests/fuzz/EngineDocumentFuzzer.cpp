// The engine document reader and writer on any bytes: only the header decides
// acceptance; every accepted state is within its ranges; writing it and reading it
// back gives the same state (a real of exactly -1 other than velocityTo and accentTo
// comes back as its default); the writer's text is a fixed point after one pass; and
// the scheduler plays any accepted state without stuck notes.

#include "EngineDocument.hpp"
#include "EngineStateDifference.hpp"
#include "FuzzCheck.hpp"
#include "NoteScheduler.hpp"
#include "RingFields.hpp"
#include "SoundingNotes.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

using rotanova::fuzz::check;

namespace rotanova {
namespace {

// Ten characters, without the line feed: a text that ends right after them, or goes on in the same
// line, still counts as headed.
constexpr char kHeader[] = "rotanova 1";

// Both ends are included.
bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool isFlag(uint8_t v) { return v == 0 || v == 1; }

// Used for the global lengths and for each ring's own. The count is checked before it becomes the
// loop's bound.
void checkLengths(const LengthSequence& lengths)
{
    check(within(lengths.banks, 1, 8), "banks in 1..8");
    check(within(lengths.count, 0, kMaxLengthEntries), "seq holds at most 128 entries");
    for (int i = 0; i < lengths.count; ++i)
        check(within(lengths.seq[i], 0, 256), "seq entries in 0..256");
}

// Holds for what the reader produces, not for any EngineState a caller may build. Swing and plain
// ring reals need only be finite here; they have no limits of their own in these checks.
void checkRanges(const EngineState& s)
{
    check(s.view == EngineView::rings || s.view == EngineView::melody, "view is rings or melody");
    check(isFlag(s.drum), "drum is a flag");
    check(within(s.channel, 1, 16), "channel in 1..16");
    check(isFlag(s.inputTranspose) && isFlag(s.inputRestart), "the input modes are flags");
    check(std::isfinite(s.swing), "swing is finite");
    check(within(s.stepsPerBar, 4, 64) && s.stepsPerBar % 4 == 0, "stepsPerBar a multiple of 4 in 4..64");
    check(within(s.patternSteps, 1, 512), "patternSteps in 1..512");
    check(within(s.minSteps, 0, 512), "minSteps in 0..512");
    checkLengths(s.lengths);
    check(within(s.ringCount, 0, kMaxRings), "ringCount in 0..16");
    for (int r = 0; r < s.ringCount; ++r) {
        const Ring& ring = s.rings[r];
        // Driven by the field table, so a new ring field of a kind handled here is checked without
        // a change to this loop. The list kinds fall to the default case and are checked below it.
        for (const RingField& f : kRingFields) {
            const double v = ringFieldValue(f, ring);
            switch (f.kind) {
            case RingFieldKind::integer:
                check(v >= f.minimum && v <= f.maximum, "ring integers within their ranges");
                break;
            case RingFieldKind::real:
                check(std::isfinite(v), "ring reals are finite");
                break;
            // Absent is tested first because kAbsent is itself negative and would fail the second
            // half.
            case RingFieldKind::optionalReal:
                check(std::isfinite(v) && (v == kAbsent || v >= 0.0), "optional reals absent or not negative");
                break;
            case RingFieldKind::flag:
                check(v == 0.0 || v == 1.0, "ring flags are flags");
                break;
            // ringRateOf turns a value outside the set into 1/1, so the way back exposes it: 0.7
            // would come back as 1 and differ, while 1.5 comes back as 1.5.
            case RingFieldKind::rate:
                check(rateValue(ringRateOf(v)) == v, "rates are in the set");
                break;
            default:
                break;
            }
        }
        checkLengths(ring.lengths);
        check(within(ring.playedCount, 0, kMaxPlayed), "playedCount in 0..64");
        for (int i = 0; i < ring.playedCount; ++i)
            check(isFlag(ring.played[i]), "played entries are flags");
        // These limits are spelled out, so they hold whatever the field table says.
        check(within(ring.channel, 0, 16), "ring channel in 0..16");
        check(within(ring.cc, -1, 119), "cc in -1..119");
        check(within(ring.ccRest, -1, 127), "ccRest in -1..127");
    }
    const MelodySettings& m = s.melody;
    check(isFlag(m.present), "melody.present is a flag");
    // Without a melody its other fields are not looked at, the same rule stateDifference follows.
    if (m.present) {
        check(within(m.steps, 1, 128), "melody steps in 1..128");
        check(within(m.pulses, 0, 128), "melody pulses in 0..128");
        check(within(m.rotation, 0, 127), "melody rotation in 0..127");
        check(within(m.noteSteps, 1, 64), "melody noteSteps in 1..64");
        check(within(static_cast<int32_t>(m.motion), 0, 4), "motion in 0..4");
        check(isFlag(m.evolve), "evolve is a flag");
        check(within(m.poolCount, 0, kMaxPoolNotes), "pool holds at most 128 notes");
        for (int i = 0; i < m.poolCount; ++i)
            check(within(m.pool[i], 0, 127), "pool notes in 0..127");
    }
}

// What a state becomes after one write and read: a real of exactly -1 is written "-",
// which reads as the field's default (velocityTo and accentTo keep -1, their "absent").
void absentRealsToDefaults(EngineState& s)
{
    // The comparison is exact on purpose: -1.5 is written as a number and has to survive the round
    // trip unchanged.
    auto restore = [](double& v, double fallback) {
        if (v == -1.0)
            v = fallback;
    };
    restore(s.swing, 0.0);
    // Optional reals are of another kind and are passed over, so their -1 stays. Each plain real
    // goes back to the fallback in its own table entry.
    for (int r = 0; r < s.ringCount; ++r)
        for (const RingField& f : kRingFields)
            if (f.kind == RingFieldKind::real)
                restore(s.rings[r].*f.real, f.fallback);
}

void checkWrittenForm(const std::string& text, const EngineState& s)
{
    // Eleven characters, one more than kHeader: the reader does without the line feed, but the
    // writer has to supply it.
    check(text.compare(0, 11, "rotanova 1\n") == 0, "written text starts with the header line");
    check(!text.empty() && text.back() == '\n', "written text ends with a line feed");
    int lines = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        check(b == '\n' || (b >= 0x20 && b < 0x7F), "written text is printable ASCII and line feeds");
        lines += c == '\n' ? 1 : 0;
    }
    // The input globals have a line only when set.
    const int inputLines = (s.inputTranspose != 0 ? 1 : 0) + (s.inputRestart != 0 ? 1 : 0);
    // A state with two rings, a melody and inputRestart set has 9 + 1 + 2 + 1 = 13 lines. An extra
    // line feed inside an item would break the count.
    check(lines == 9 + inputLines + s.ringCount + (s.melody.present ? 1 : 0), "one line per global, ring and melody");
}

// Plays the state for a few blocks from `beat`, then stops: every note that started
// has ended by the stop.
void checkPlaysWithoutStuckNotes(const EngineState& s, double beat)
{
    // Static objects keep their contents from call to call, and each input is played twice. The
    // reset and the clear are what stop one run's notes from being counted in the next.
    static NoteScheduler scheduler;
    static OutputEvent events[kMaxOutputEvents];
    static test::SoundingNotes sounding;
    scheduler.reset();
    sounding.clear();
    // A fixed start value makes a failing input play the same way when it is run again.
    uint32_t randomState = 1;
    TransportInfo transport;
    transport.running = true;
    transport.tempo = 120.0;
    transport.sampleRate = 48000.0;
    transport.frames = 4096;
    for (int block = 0; block < 4; ++block) {
        // One block is 4096 * 120 / (48000 * 60), about 0.1707 beats, so the four blocks start at
        // 0, 0.171, 0.341 and 0.512 beats after the given one. Each start is computed from the
        // block number, so no rounding error adds up.
        transport.beat = beat + block * 4096 * transport.tempo / (transport.sampleRate * 60.0);
        const uint32_t n = scheduler.scheduleBlock(s, transport, randomState, events, kMaxOutputEvents);
        check(n <= kMaxOutputEvents, "at most 512 events a block");
        for (uint32_t i = 0; i < n; ++i) {
            check(events[i].frame < transport.frames, "events lie inside the block");
            // Events may share a frame. The test for i == 0 has to come first, or the first event
            // would be compared with one before the array.
            check(i == 0 || events[i - 1].frame <= events[i].frame, "events in frame order");
            // The tally is kept across blocks, because a note may end in a later block than it
            // began.
            sounding.take(events[i].status, events[i].data1, events[i].data2);
        }
    }
    // The beat stays at the start of the last block; what changes is that the transport no longer
    // runs. This fifth call is the scheduler's chance to end whatever still sounds, and its events
    // are added to the same tally.
    transport.running = false;
    const uint32_t n = scheduler.scheduleBlock(s, transport, randomState, events, kMaxOutputEvents);
    for (uint32_t i = 0; i < n; ++i)
        sounding.take(events[i].status, events[i].data1, events[i].data2);
    check(sounding.count() == 0, "every note-on has its note-off by the stop");
}

// Takes the text through three states: first is read from the input, second from what first was
// written as, and third from what second was written as. The order matters, since first is altered
// halfway through.
void checkAccepted(std::string_view text)
{
    auto first = std::make_unique<EngineState>();
    check(parseEngineDocument(text, *first), "a text that starts with the header is accepted");
    checkRanges(*first);

    const std::string written = writeEngineDocument(*first);
    checkWrittenForm(written, *first);

    auto second = std::make_unique<EngineState>();
    check(parseEngineDocument(written, *second), "the written text is accepted");
    // Has to come after the write, so that the writer still meets the -1. A swing of -1 is written
    // "-" and second reads 0.0; first is now set to 0.0 as well, and the two can be compared.
    absentRealsToDefaults(*first);
    const char* difference = fuzz::stateDifference(*first, *second);
    if (difference != nullptr)
        std::fprintf(stderr, "round trip changed %s\n", difference);
    check(difference == nullptr, "write then read gives the same state");
    // After one pass no real is -1 any more (but the absent ones), so a second pass
    // changes nothing, text or state.
    const std::string rewritten = writeEngineDocument(*second);
    auto third = std::make_unique<EngineState>();
    check(parseEngineDocument(rewritten, *third), "the rewritten text is accepted");
    check(fuzz::stateDifference(*second, *third) == nullptr, "a second round trip keeps the state");
    check(writeEngineDocument(*third) == rewritten, "the written text is a fixed point");

    // Plays the state that has been through the writer, once from the start and once from far into
    // a song. At 1e9 beats neighbouring doubles are about 1.2e-7 apart, roughly 0.003 frames at
    // this tempo, so block positions are still finer than a frame.
    checkPlaysWithoutStuckNotes(*second, 0.0);
    checkPlaysWithoutStuckNotes(*second, 1.0e9);
}

} // namespace
} // namespace rotanova

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    // The input has no terminating NUL and may contain some, so its length has to travel with it.
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Acceptance depends on the header alone; a rejected text leaves the output alone.
    auto untouched = std::make_unique<EngineState>();
    // Marks the state before it is copied to the output, so a reader that cleared or partly filled
    // its output before rejecting the text can be caught by the comparison.
    untouched->channel = 9;
    untouched->ringCount = 3;
    // A text such as "rotanova 10" also counts as headed, because nothing after the tenth
    // character is looked at.
    const bool headed = text.size() >= 10 && text.compare(0, 10, kHeader) == 0;
    auto out = std::make_unique<EngineState>(*untouched);
    const bool accepted = parseEngineDocument(text, *out);
    check(accepted == headed, "accepted exactly when the text begins with the header");
    if (!accepted)
        check(fuzz::stateDifference(*out, *untouched) == nullptr, "a rejected text leaves the output untouched");

    // Random bytes seldom begin with the header. Putting it in front of a rejected text lets those
    // inputs reach the reader's line handling too, instead of ending at the first check.
    if (accepted)
        checkAccepted(text);
    else
        checkAccepted(std::string(kHeader) + "\n" + std::string(text));
    return 0;
}
