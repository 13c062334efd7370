#pragma once
// What the notes played into the plug-in do to the generator: the transposition
// latched from the last note-on (its key - 60), and the origin of the song cycle,
// which a note-on moves to the next step that begins at or after its frame. The run
// callback hands over the block's note-ons in block order; the scheduler asks,
// before it generates each step, for the notes that came at or before the step's
// start, so the last of them decides that step. Steps generated earlier keep their
// notes. Fixed-size storage only: it runs on the audio thread.

#include <cstdint>
#include <limits>

namespace rotanova {

// Note-ons kept per block; beyond it the newest replaces the last kept one.
constexpr uint32_t kMaxSteeringNotes = 256;

struct SteeringNote {
    uint32_t frame = 0;
    uint8_t key = 0;
};

class LiveSteering {
public:
    // A new block's notes: the modes in force, then each note-on in block order.
    void beginBlock(bool transpose, bool restart) noexcept
    {
        count_ = 0;
        next_ = 0;
        transpose_ = transpose;
        restart_ = restart;
    }
    void addNoteOn(uint32_t frame, uint8_t key) noexcept;

    // Whether notes of this block are still to be taken.
    bool holdsNotes() const noexcept { return next_ < count_; }

    // Before a step is generated: takes the notes that came at or before `frame`, the
    // step's start in frames from the block start (negative for a step that began
    // before the block) ...
    void takeUpTo(double frame) noexcept;
    // ... then moves the cycle's origin to that step when a restart waits.
    void reachStep(int64_t step) noexcept
    {
        if (restartPending_)
            restartAt(step);
    }

    // After the block: the notes not yet taken (later than the last step generated)
    // latch their key for the next steps; a restart among them applies to the next
    // step generated, or to none while the scheduler follows no transport.
    void endBlock(bool following) noexcept;

    // The transport stopped or the scheduler was reset: the cycle follows the timeline
    // again. The transposition stays latched.
    void resetCycle() noexcept
    {
        origin_ = 0;
        previousOrigin_ = 0;
        originFrom_ = std::numeric_limits<int64_t>::min();
        restartPending_ = false;
    }

    int32_t transposition() const noexcept { return transposition_; }
    // The step the cycle's position 0 lies on, for steps generated from now on ...
    int64_t origin() const noexcept { return origin_; }
    // ... and for step `step` (the Playhead's step may lie before the latest restart).
    int64_t originAt(int64_t step) const noexcept { return step >= originFrom_ ? origin_ : previousOrigin_; }

private:
    void take(const SteeringNote& note) noexcept;
    void restartAt(int64_t step) noexcept;

    SteeringNote notes_[kMaxSteeringNotes];
    uint32_t count_ = 0;
    uint32_t next_ = 0;
    bool transpose_ = false;
    bool restart_ = false;
    bool restartPending_ = false;
    int32_t transposition_ = 0;
    int64_t origin_ = 0;
    int64_t previousOrigin_ = 0;
    int64_t originFrom_ = std::numeric_limits<int64_t>::min();
};

// A note moved by `semitones` and brought back into 0..127 by whole octaves.
inline int32_t transposedNote(int32_t note, int32_t semitones) noexcept
{
    int32_t n = note + semitones;
    if (n > 127)
        n -= 12 * ((n - 127 + 11) / 12);
    else if (n < 0)
        n += 12 * ((-n + 11) / 12);
    return n;
}

} // namespace rotanova
