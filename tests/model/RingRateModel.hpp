#pragma once
// What a ring at its own rate should play, built from the same ring at rate 1: within
// every song cycle, ring step k starts k / rate song steps after the cycle does, for as
// long as that is before the cycle's end, and plays what song step k plays at rate 1,
// with every time in it divided by the rate. Shared by the engine's, the render tool's
// and the test hosts' checks.
//
// The model asks the engine what song step k plays at rate 1, so it holds for rings whose
// notes stay within their own step there: nudge not below 0 and swing plus nudge below 1
// (a ring step's notes moved into a neighbour would be another step's at rate 1).

#include "EngineState.hpp"
#include "MelodyGenerator.hpp"
#include "StepGenerator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace rotanova::model {

struct NoteOn {
    int64_t frame = 0;
    int note = 0;
    int velocity = 0;
    bool operator<(const NoteOn& o) const
    {
        return frame != o.frame ? frame < o.frame : (note != o.note ? note < o.note : velocity < o.velocity);
    }
};

inline std::ostream& operator<<(std::ostream& out, const NoteOn& n)
{
    return out << "{frame " << n.frame << ", note " << n.note << ", velocity " << n.velocity << "}";
}

// Whether ring `r` of `state` is one the model holds for (see above).
inline bool modelHoldsFor(const EngineState& state, int r)
{
    const Ring& ring = state.rings[r];
    return ring.nudge >= 0.0 && state.swing + ring.nudge < 1.0;
}

// The note-ons ring `r` of `state` plays in its first `frames` frames from song step 0,
// a song step lasting `framesPerStep` frames, in frame order.
inline std::vector<NoteOn> ringNoteOns(const EngineState& state, int r, double framesPerStep, int64_t frames)
{
    const Ring& ring = state.rings[r];
    const RingRate rate = ringRateOf(ring.rate);
    const int64_t cycle = cycleLength(state);
    const int64_t count = ringStepsPerCycle(ring, cycle);

    // The ring alone at rate 1, in a cycle long enough that song step k is position k.
    auto alone = std::make_unique<EngineState>(state);
    alone->ringCount = 1;
    alone->rings[0] = ring;
    alone->rings[0].rate = 1.0;
    alone->rings[0].muted = 0;
    alone->rings[0].soloed = 0;
    alone->minSteps = static_cast<int32_t>(std::max<int64_t>(count, 1));

    std::vector<NoteOn> ons;
    StepEvent events[kMaxStepEvents];
    auto melody = std::make_unique<MelodyCycle>();
    // From the cycle before, what a ring step begun in song step -1 sends after 0: a run
    // from 0 generates that step first, as the engine does.
    const int group = std::max(1, ring.ratchet);
    for (int64_t c = -1; static_cast<double>(c * cycle) * framesPerStep < static_cast<double>(frames); ++c) {
        for (int64_t k = 0; k < count; ++k) {
            uint32_t randomState = 1;
            const int n = generateStep(*alone, k, randomState, *melody, events);
            for (int e = 0; e < n; ++e) {
                auto songStep = [&](double offset) {
                    return static_cast<double>(c * cycle) + (static_cast<double>(k) + offset) * rate.per / rate.steps;
                };
                if (std::floor(songStep(events[e - e % group].offset)) < -1.0)
                    continue;
                const auto frame
                    = static_cast<int64_t>(std::floor(songStep(events[e].offset) * framesPerStep + 0.000001));
                if (frame >= 0 && frame < frames)
                    ons.push_back(NoteOn{frame, events[e].note, events[e].velocity});
            }
        }
    }
    std::sort(ons.begin(), ons.end());
    return ons;
}

// Whether two lists of note-ons are the same, frames allowed to differ by `tolerance`
// (rates whose steps are not whole frames round either way); says what differs in `why`.
inline bool sameNoteOns(const std::vector<NoteOn>& expected, const std::vector<NoteOn>& actual, int64_t tolerance,
                        std::ostream& why)
{
    if (expected.size() != actual.size())
        why << "expected " << expected.size() << " note-ons, got " << actual.size() << "; ";
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const NoteOn& x = expected[i];
        const NoteOn& y = actual[i];
        if (std::llabs(x.frame - y.frame) > tolerance || x.note != y.note || x.velocity != y.velocity) {
            why << "note-on " << i << ": expected " << x << ", got " << y;
            return false;
        }
    }
    return expected.size() == actual.size();
}

} // namespace rotanova::model
