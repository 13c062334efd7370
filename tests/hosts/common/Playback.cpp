/*
 * Drives a hosted plug-in block by block and gathers its MIDI on one running frame count. play()
 * cuts a length into blocks; block() describes the transport, hands over the incoming events that
 * are due, runs the plug-in and shifts its events to absolute frames. elapsed_ grows with every
 * block, while framesSinceJump_ grows only when playing and restarts at a jump.
 */
#include "Playback.hpp"

#include <algorithm>
#include <cmath>

namespace rotanova::hosts {

// One bar at 120 BPM and 48000 Hz is 96000 frames. The small subtraction keeps a rounding error
// just above a whole number from adding a frame.
int64_t framesOf(const PlaybackSettings& settings, double bars)
{
    // Whole frames, rounded up, as rotanova-render counts them.
    return static_cast<int64_t>(std::ceil(bars * 4.0 * 60.0 * settings.sampleRate / settings.tempo - 1e-9));
}

Playback::Playback(HostedPlugin& plugin, const PlaybackSettings& settings)
    : plugin_(plugin)
    , settings_(settings)
    , jumpBeat_(settings.startBeat)
{
}

void Playback::play(int64_t frames)
{
    while (frames > 0) {
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(frames, settings_.block));
        block(n, true);
        frames -= n;
    }
}

void Playback::block(uint32_t frames, bool playing)
{
    // Positions are counted from the last jump, not summed block by block, so
    // they carry no rounding drift.
    const double beatsPerFrame = settings_.tempo / (60.0 * settings_.sampleRate);
    BlockTransport transport;
    transport.playing = playing;
    transport.beat = jumpBeat_ + framesSinceJump_ * beatsPerFrame;
    transport.timelineFrame = std::llround(jumpBeat_ / beatsPerFrame) + framesSinceJump_;
    transport.tempo = settings_.tempo;
    transport.sampleRate = settings_.sampleRate;
    transport.frames = frames;

    std::vector<MidiEventLine> blockIncoming;
    // The index only moves forward, so an event out of frame order would hold back those behind
    // it.
    for (; nextIncoming_ < incoming_.size() && incoming_[nextIncoming_].frame < elapsed_ + frames; ++nextIncoming_) {
        MidiEventLine e = incoming_[nextIncoming_];
        e.frame -= elapsed_;
        // An event whose frame has already passed is used up without being sent.
        if (e.frame >= 0)
            blockIncoming.push_back(e);
    }
    if (!blockIncoming.empty())
        plugin_.queueIncoming(blockIncoming);

    std::vector<MidiEventLine> blockEvents;
    plugin_.process(transport, blockEvents);
    for (MidiEventLine e : blockEvents) {
        e.frame += elapsed_;
        events_.push_back(e);
    }
    elapsed_ += frames;
    if (playing)
        framesSinceJump_ += frames;
}

void Playback::stop() { block(settings_.block, false); }

void Playback::jumpTo(double beat)
{
    jumpBeat_ = beat;
    framesSinceJump_ = 0;
}

} // namespace rotanova::hosts
