#pragma once
// What every test host offers the shared cases: one plug-in instance loaded
// through its format's own loader, fed blocks with a transport, its MIDI output
// collected, its parameters and state reached through the format's own paths.

#include "MidiEventLine.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rotanova::hosts {

// Parameter indices of the plug-in, as its declarations number them.
constexpr uint32_t kPlayheadParameter = 2;
constexpr uint32_t kRunningParameter = 3;
inline uint32_t ringParameter(uint32_t ring, uint32_t field) { return 4 + 6 * ring + field; }
constexpr uint32_t kRingHits = 0;
constexpr uint32_t kRingMute = 5;

// The host's transport for one block.
struct BlockTransport {
    bool playing = true;
    double beat = 0.0; // quarter notes at the block's first frame
    int64_t timelineFrame = 0; // the same position in frames
    double tempo = 120.0;
    double sampleRate = 48000.0;
    uint32_t frames = 512;
};

class HostedPlugin {
public:
    virtual ~HostedPlugin() = default;

    // Prepares processing at this rate and largest block; call once, first.
    virtual void activate(double sampleRate, uint32_t maxBlock) = 0;

    // Hands an engine document (plain text) over the way a host restores a
    // project: through the format's state. Returns false when the host call failed.
    virtual bool loadEngineDocument(const std::string& documentText) = 0;

    // Queues a parameter change (plain value) for the next block, through the
    // format's parameter path.
    virtual void setParameter(uint32_t index, float value) = 0;

    // MIDI played into the plug-in with the next block (frames counted from its start, in
    // frame order), through the format's event input: notes and, where the format carries
    // them as MIDI, other channel messages.
    virtual void queueIncoming(const std::vector<MidiEventLine>& events) = 0;

    // Sets a parameter (plain value) the way this format's hosts do while no block runs:
    // VST3 through the edit controller, CLAP through params.flush, LV2 in the control port.
    virtual void setParameterWhileStopped(uint32_t index, float value) = 0;

    // Restores an engine document through the format's state alone, the host's parameter
    // values left as they are (a project whose document is older than its parameters).
    virtual bool restoreEngineStateAlone(const std::string& documentText) = 0;

    // Runs one block; appends its MIDI output with frames counted from the block start.
    virtual void process(const BlockTransport& transport, std::vector<MidiEventLine>& events) = 0;

    // The last value of an output parameter that reached the host (Playhead, Running).
    virtual float outputParameter(uint32_t index) const = 0;

    // Loads factory program `index` the way this format's hosts do (VST3: the program
    // parameter on the edit controller; CLAP: the preset-load extension; LV2: the
    // preset lilv finds in the bundle). Returns false when the host call failed.
    virtual bool loadProgram(uint32_t index) = 0;

    // The whole saved state as the host stores it in a project, and loading it back.
    virtual std::string saveState() = 0;
    virtual bool loadState(const std::string& blob) = 0;
};

using HostedPluginFactory = std::unique_ptr<HostedPlugin> (*)();

} // namespace rotanova::hosts
