#pragma once
// Rendering an engine document offline through the run callback the audio thread
// runs (RotanovaEngine::run), block by block under a playing host transport with a
// valid bar-beat-tick position, and turning what it wrote into a Standard MIDI File.
// Shared by rotanova-render and the tests.

#include "RotanovaEngine.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rotanova {

struct RenderSettings {
    double bars = 4.0; // bars of four quarter notes
    double tempo = 120.0; // beats per minute
    double sampleRate = 48000.0; // frames per second
    uint32_t blockFrames = 64;
    double startBeat = 0.0; // where the host's bar-beat-tick position starts, in quarter notes
};

// One event the run callback wrote; frame counts from the first frame of the render.
struct RenderedEvent {
    uint64_t frame = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// Frames the playing part of a render lasts.
uint64_t renderFrames(const RenderSettings& settings);

// The host's time position at `frame` frames into the render.
HostTime renderHostTime(const RenderSettings& settings, uint64_t frame);

// Runs `engine` (already activated, with its document and seed set) for the whole
// render, then one block with the transport stopped, as a host that stops does, so
// every note that still sounds gets its note-off. Returns everything written.
std::vector<RenderedEvent> renderEvents(RotanovaEngine& engine, const RenderSettings& settings);

// The same with MIDI played into the plug-in: `incoming` (frames counted from the
// first frame of the render, in frame order) reaches the run callback block by block
// as a host hands it over, and what passes through is among the events returned.
// Events past the stopping block are not played.
std::vector<RenderedEvent> renderEvents(RotanovaEngine& engine, const RenderSettings& settings,
                                        const std::vector<RenderedEvent>& incoming);

// A format 0 Standard MIDI File at 96 ticks per quarter note: tempo and time
// signature, then the events at their frames converted to the nearest tick.
std::string standardMidiFile(const std::vector<RenderedEvent>& events, const RenderSettings& settings);

// How many of the events are note-ons with a velocity above 0.
uint32_t countNotes(const std::vector<RenderedEvent>& events);

} // namespace rotanova
