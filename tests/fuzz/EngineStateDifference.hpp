/*
 * Walks two states in a fixed order and stops at the first mismatch, so that order decides which
 * name is reported. stateDifference is the entry point: it goes through the globals, then the
 * rings, then the melody, and hands on unchanged whatever name a nested comparison returns. A
 * count is compared before its elements, which lets one state's count bound the loop over both.
 * Entries beyond a count do not matter.
 */
#pragma once
// Field-by-field comparison of two engine states (a byte compare would also compare
// padding). Returns the name of the first field that differs, or null when none does.

#include "EngineState.hpp"
#include "RingFields.hpp"

namespace rotanova::fuzz {

// Serves the global lengths and the rings' own, so the name returned does not tell which of them
// differed.
inline const char* lengthsDifference(const LengthSequence& a, const LengthSequence& b)
{
    if (a.banks != b.banks)
        return "lengths.banks";
    if (a.count != b.count)
        return "lengths.count";
    // The counts are equal by now. The second bound keeps the reads inside the array even if both
    // states hold the same count above the maximum.
    for (int i = 0; i < a.count && i < kMaxLengthEntries; ++i)
        if (a.seq[i] != b.seq[i])
            return "lengths.seq";
    return nullptr;
}

inline const char* ringDifference(const Ring& a, const Ring& b)
{
    // A Ring member without an entry in kRingFields is not compared. Lists need cases of their own
    // because ringFieldValue yields a single number.
    for (const RingField& f : kRingFields) {
        switch (f.kind) {
        case RingFieldKind::lengthList:
            if (const char* d = lengthsDifference(a.lengths, b.lengths))
                return d;
            break;
        case RingFieldKind::playedList:
            if (a.playedCount != b.playedCount)
                return "ring.playedCount";
            for (int i = 0; i < a.playedCount && i < kMaxPlayed; ++i)
                if (a.played[i] != b.played[i])
                    return "ring.played";
            break;
        default:
            // An exact comparison: a NaN would differ even from itself, while 0.0 and -0.0 count
            // as equal.
            if (ringFieldValue(f, a) != ringFieldValue(f, b))
                return f.key;
            break;
        }
    }
    return nullptr;
}

// There is no table for the melody, so a new member needs a check of its own here or its changes
// go unnoticed.
inline const char* melodyDifference(const MelodySettings& a, const MelodySettings& b)
{
    if (a.present != b.present)
        return "melody.present";
    if (a.steps != b.steps)
        return "melody.steps";
    if (a.pulses != b.pulses)
        return "melody.pulses";
    if (a.rotation != b.rotation)
        return "melody.rotation";
    if (a.noteSteps != b.noteSteps)
        return "melody.noteSteps";
    if (a.motion != b.motion)
        return "melody.motion";
    if (a.seed != b.seed)
        return "melody.seed";
    if (a.evolve != b.evolve)
        return "melody.evolve";
    if (a.poolCount != b.poolCount)
        return "melody.poolCount";
    for (int i = 0; i < a.poolCount && i < kMaxPoolNotes; ++i)
        if (a.pool[i] != b.pool[i])
            return "melody.pool";
    return nullptr;
}

inline const char* stateDifference(const EngineState& a, const EngineState& b)
{
    if (a.view != b.view)
        return "view";
    if (a.drum != b.drum)
        return "drum";
    if (a.channel != b.channel)
        return "channel";
    if (a.inputTranspose != b.inputTranspose)
        return "inputTranspose";
    if (a.inputRestart != b.inputRestart)
        return "inputRestart";
    if (a.swing != b.swing)
        return "swing";
    if (a.stepsPerBar != b.stepsPerBar)
        return "stepsPerBar";
    if (a.patternSteps != b.patternSteps)
        return "patternSteps";
    if (a.minSteps != b.minSteps)
        return "minSteps";
    if (const char* d = lengthsDifference(a.lengths, b.lengths))
        return d;
    if (a.ringCount != b.ringCount)
        return "ringCount";
    // The name that comes back says which field differs but not in which ring.
    for (int r = 0; r < a.ringCount && r < kMaxRings; ++r)
        if (const char* d = ringDifference(a.rings[r], b.rings[r]))
            return d;
    // When just one state has a melody, the call reports "melody.present". When neither has,
    // leftover melody values are ignored, which suits a round trip, as they are not part of the
    // comparison.
    if (a.melody.present || b.melody.present)
        return melodyDifference(a.melody, b.melody);
    return nullptr;
}

} // namespace rotanova::fuzz
