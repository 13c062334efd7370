#include "LiveSteering.hpp"

namespace rotanova {

void LiveSteering::addNoteOn(uint32_t frame, uint8_t key) noexcept
{
    // A block with more note-ons than room keeps the newest: the last one before a
    // step decides it, the ones it replaces would have been overruled anyway when
    // they share a step.
    const uint32_t slot = count_ < kMaxSteeringNotes ? count_++ : kMaxSteeringNotes - 1;
    notes_[slot] = SteeringNote{frame, static_cast<uint8_t>(key & 127)};
}

void LiveSteering::take(const SteeringNote& note) noexcept
{
    if (transpose_)
        transposition_ = static_cast<int32_t>(note.key) - 60;
    if (restart_)
        restartPending_ = true;
}

void LiveSteering::takeUpTo(double frame) noexcept
{
    while (next_ < count_ && static_cast<double>(notes_[next_].frame) <= frame)
        take(notes_[next_++]);
}

void LiveSteering::restartAt(int64_t step) noexcept
{
    // The Playhead's step may still lie before this one: it counts from the origin in
    // force before it.
    if (step != originFrom_) {
        previousOrigin_ = originAt(step - 1);
        originFrom_ = step;
    }
    origin_ = step;
    restartPending_ = false;
}

void LiveSteering::endBlock(bool following) noexcept
{
    while (next_ < count_)
        take(notes_[next_++]);
    if (!following)
        restartPending_ = false;
}

} // namespace rotanova
