#pragma once
// Plays a hosted plug-in like a DAW with a running transport: blocks of a fixed
// size from a start beat, at a tempo and sample rate, collecting the MIDI with
// absolute frames.

#include "HostedPlugin.hpp"

#include <functional>
#include <vector>

namespace rotanova::hosts {

struct PlaybackSettings {
    double tempo = 120.0;
    double sampleRate = 48000.0;
    uint32_t block = 512;
    double startBeat = 0.0;
    double bars = 1.0; // of four beats
};

// Frames of `bars` bars at the settings' tempo and rate, rounded up.
int64_t framesOf(const PlaybackSettings& settings, double bars);

class Playback {
public:
    Playback(HostedPlugin& plugin, const PlaybackSettings& settings);

    // Plays blocks until `frames` more frames have passed (the last block is cut
    // short when needed); returns the events with absolute frames.
    void play(int64_t frames);
    // One block of `frames` frames (at most the block size) with the transport
    // playing or stopped; a stopped transport does not move.
    void block(uint32_t frames, bool playing);
    // The host stops its transport: one stopped block, as rotanova-render ends.
    void stop();
    // Moves the transport to `beat` as a host loop or a relocation does.
    void jumpTo(double beat);
    // MIDI played into the plug-in (frames counted like those of events(), in frame
    // order): each event goes in with the block that holds its frame.
    void playIn(const std::vector<MidiEventLine>& incoming) { incoming_ = incoming; }

    int64_t elapsedFrames() const { return elapsed_; }
    const std::vector<MidiEventLine>& events() const { return events_; }

private:
    HostedPlugin& plugin_;
    PlaybackSettings settings_;
    double jumpBeat_; // where the transport last started or jumped to
    int64_t framesSinceJump_ = 0;
    int64_t elapsed_ = 0;
    std::vector<MidiEventLine> events_;
    std::vector<MidiEventLine> incoming_;
    size_t nextIncoming_ = 0;
};

} // namespace rotanova::hosts
