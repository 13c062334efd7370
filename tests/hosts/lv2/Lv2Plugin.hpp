#pragma once
// An LV2 host for one plug-in of a bundle, through lilv: instantiates it with
// the features it requires (URID map, options, worker), connects an atom
// sequence for MIDI and time position in and one for MIDI out, runs blocks,
// and saves and restores state as lilv writes it into a project (Turtle).

#include "HostedPlugin.hpp"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rotanova::hosts {

struct Lv2PortInfo {
    uint32_t index = 0;
    std::string symbol;
    std::string name;
    bool input = false;
    bool control = false;
    bool audio = false;
    bool atom = false;
    float minimum = 0, maximum = 0, fallback = 0;
};

class Lv2Plugin : public HostedPlugin {
public:
    // Loads the bundle at `bundlePath` into a world of its own and takes its only plug-in.
    // Instantiation waits for activate(), which gives the sample rate.
    static std::unique_ptr<Lv2Plugin> create(const std::string& bundlePath, std::string& error);
    ~Lv2Plugin() override;

    std::string uri() const;
    std::string name() const;
    std::vector<Lv2PortInfo> ports() const { return ports_; }

    // The rsz:minimumSize the bundle declares for its event input or output (0 when none).
    uint32_t declaredEventBufferMinimum(bool input) const;
    // Sizes each event buffer, atom header included, to `bytes` (default 64 KiB), the
    // way hosts size them from the declared minimum; call before activate().
    void sizeEventBuffers(uint32_t bytes) { eventBufferBytes_ = bytes; }
    // Sizes (whole atoms) of the events the last block's input could not hold and left
    // out, as a host does when its buffer is full.
    const std::vector<uint32_t>& eventsLeftOut() const { return eventsLeftOut_; }

    void activate(double sampleRate, uint32_t maxBlock) override;
    bool loadEngineDocument(const std::string& documentText) override;
    bool loadProgram(uint32_t index) override;
    // The presets of the plug-in lilv finds in its bundle: label by preset URI.
    std::map<std::string, std::string> presets() const;
    void setParameter(uint32_t index, float value) override;
    void setParameterWhileStopped(uint32_t index, float value) override { setParameter(index, value); }
    bool restoreEngineStateAlone(const std::string& documentText) override;
    void queueIncoming(const std::vector<MidiEventLine>& events) override;
    void process(const BlockTransport& transport, std::vector<MidiEventLine>& events) override;
    float outputParameter(uint32_t index) const override;
    std::string saveState() override;
    bool loadState(const std::string& blob) override;

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;

    // What the editor reaches: the world and plug-in lilv loaded, the features its UI
    // shares with the plug-in, and the ports its writes go to.
    LilvWorld* world() const { return world_; }
    const LilvPlugin* lilvPlugin() const { return plugin_; }
    LV2_URID_Map* uridMap() { return &mapFeature_; }
    const LV2_Options_Option* options() const { return options_.data(); }
    uint32_t portOfParameter(uint32_t index) const { return portOfParameter_.at(index); }
    // A value the UI writes to a control port; an atom it writes to the event input,
    // delivered at frame 0 of the next block.
    void writeControlPort(uint32_t port, float value);
    void writeEventNextBlock(uint32_t port, const LV2_Atom* atom, uint32_t size);
    // The instance and its extension data, for hosts that give the UI instance and data access.
    LV2_Handle instanceHandle() const { return instance_ != nullptr ? lilv_instance_get_handle(instance_) : nullptr; }
    const void* extensionData(const char* uri) const
    {
        return instance_ != nullptr ? lilv_instance_get_extension_data(instance_, uri) : nullptr;
    }
    // What a host shows the plug-in's UI: the atoms other than MIDI that the last blocks
    // wrote to the event output (taken once), that output's port, and a control port's value.
    std::vector<std::vector<uint8_t>> takeOutputAtoms();
    uint32_t eventsOutputPort() const { return eventsOutPort_; }
    float controlPortValue(uint32_t port) const { return port < controls_.size() ? controls_[port] : 0.0f; }
    // The state values the plug-in saves, by key URI, read through its state interface.
    std::map<std::string, std::string> savedStates();

private:
    Lv2Plugin() = default;
    bool load(const std::string& bundlePath, std::string& error);
    void runWorker();

    // The URIDs every block's transport and output use, mapped once (a host does not look
    // URIs up on its audio thread).
    struct BlockUrids {
        LV2_URID position = 0, frame, speed, bar, barBeat, beatUnit, beatsPerBar, beatsPerMinute, chunk, midiEvent;
        LV2_Atom_Forge forge; // its atom types mapped
    };
    const BlockUrids& blockUrids();
    BlockUrids blockUrids_;

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    bool active_ = false;

    // Features.
    std::map<std::string, LV2_URID> uris_;
    std::vector<std::string> names_;
    LV2_URID_Map mapFeature_{};
    LV2_URID_Unmap unmapFeature_{};
    float sampleRate_ = 48000.0f;
    int32_t maxBlock_ = 4096;
    std::vector<LV2_Options_Option> options_;
    LV2_Worker_Schedule schedule_{};
    std::vector<std::vector<uint8_t>> workQueue_;
    std::vector<LV2_Feature> featureStore_;
    std::vector<const LV2_Feature*> features_;

    // Ports.
    std::vector<Lv2PortInfo> ports_;
    std::vector<float> controls_; // by port index
    std::map<uint32_t, uint32_t> portOfParameter_;
    std::vector<std::vector<float>> audio_; // by audio output
    uint32_t eventBufferBytes_ = 65536;
    std::vector<uint64_t> eventsIn_, eventsOut_; // atom sequences, 8-byte aligned
    std::vector<uint32_t> eventsLeftOut_;
    uint32_t eventsInPort_ = 0, eventsOutPort_ = 0;
    std::vector<std::vector<uint8_t>> outputAtoms_;
    std::vector<std::vector<uint8_t>> pendingEvents_; // whole atoms for the event input
    std::vector<MidiEventLine> incomingMidi_; // MIDI for the event input, at its frames
    friend struct Lv2HostCallbacks;
};

// Path of the built bundle: $ROTANOVA_LV2_BUNDLE, else the build's.
std::string lv2BundlePath();

} // namespace rotanova::hosts
