#pragma once
// A CLAP host for one plug-in of a .clap module, on the CLAP headers that DPF
// ships: reads the descriptor, activates, processes with a transport and
// parameter events, collects the MIDI it sends, saves and loads its state.

#include "HostedPlugin.hpp"
#include "ModuleLibrary.hpp"

#include "clap/entry.h"
#include "clap/ext/audio-ports.h"
#include "clap/ext/gui.h"
#include "clap/ext/note-ports.h"
#include "clap/ext/params.h"
#include "clap/ext/state.h"
#include "clap/ext/timer-support.h"
#include "clap/plugin-factory.h"
#include "ClapPresetInterfaces.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rotanova::hosts {

// One preset as the module's preset discovery factory describes it.
struct ClapPresetEntry {
    std::string name;
    std::string loadKey;
    std::vector<std::string> pluginIds; // "abi:id"
    uint32_t flags = 0;
    std::vector<std::string> creators;
    std::vector<std::string> features;
};

struct ClapDescriptor {
    std::string id;
    std::string name;
    std::string vendor;
    std::string url;
    std::string version;
    std::string description;
    std::vector<std::string> features;
};

class ClapModule {
public:
    static std::shared_ptr<ClapModule> open(const std::string& path, std::string& error);
    ~ClapModule();

    const clap_plugin_factory_t* factory() const { return factory_; }
    std::vector<ClapDescriptor> descriptors() const;
    // As a host's preset indexer reads them: every provider of the preset discovery factory,
    // its declared locations and the presets in them. `locations` gets "name|kind|location".
    std::vector<ClapPresetEntry> presets(std::vector<std::string>& locations, std::string& error) const;
    void* symbol(const char* name) const { return library_.symbol(name); }

private:
    ClapModule() = default;
    ModuleLibrary library_;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
    bool initialised_ = false;
};

struct ClapParameterInfo {
    clap_id id = 0;
    std::string name;
    double minimum = 0, maximum = 0, fallback = 0;
    uint32_t flags = 0;
};

class ClapPlugin : public HostedPlugin {
public:
    static std::unique_ptr<ClapPlugin> create(std::shared_ptr<ClapModule> module, std::string& error);
    ~ClapPlugin() override;

    // The descriptor the plug-in instance carries, which hosts may read instead of the factory's.
    ClapDescriptor descriptor() const;
    std::vector<ClapParameterInfo> parameters() const;
    // Channel counts of the audio ports and the count of note ports.
    std::vector<uint32_t> audioPorts(bool input) const;
    uint32_t notePorts(bool input) const;

    void activate(double sampleRate, uint32_t maxBlock) override;
    bool loadEngineDocument(const std::string& documentText) override;
    // Through the preset-load extension, with the index as load key (the discovery's).
    bool loadProgram(uint32_t index) override;
    bool loadPreset(uint32_t locationKind, const char* location, const char* loadKey);
    void setParameter(uint32_t index, float value) override;
    void setParameterWhileStopped(uint32_t index, float value) override;
    bool restoreEngineStateAlone(const std::string& documentText) override { return loadEngineDocument(documentText); }
    void queueIncoming(const std::vector<MidiEventLine>& events) override;
    void process(const BlockTransport& transport, std::vector<MidiEventLine>& events) override;
    float outputParameter(uint32_t index) const override;
    std::string saveState() override;
    bool loadState(const std::string& blob) override;

    // What the editor reaches: the plug-in record, its extensions, and the host's side
    // of its timers and main-thread requests.
    const clap_plugin_t* record() const { return plugin_; }
    template <typename Extension> const Extension* extension(const char* id) const;
    const std::vector<clap_id>& timers() const { return timers_; }
    // Whether the plug-in asked for a main-thread call since the last time this was asked.
    bool takeCallbackRequest();
    // Decides the editor's requests for another size (true: granted, the host calls the
    // gui's set_size later); without it every request is refused.
    void onResizeRequest(std::function<bool(uint32_t width, uint32_t height)> decide)
    {
        decideResize_ = std::move(decide);
    }

private:
    explicit ClapPlugin(std::shared_ptr<ClapModule> module);

    std::shared_ptr<ClapModule> module_;
    clap_host_t host_{};
    const clap_plugin_t* plugin_ = nullptr;
    bool active_ = false;
    bool processing_ = false;
    std::vector<clap_event_param_value_t> pendingChanges_;
    std::vector<clap_event_midi_t> incomingMidi_; // for the next block, after its parameter changes
    std::vector<clap_event_midi_t> outputMidi_;
    std::map<uint32_t, float> outputValues_;
    std::vector<float> left_, right_;
    std::vector<clap_id> timers_;
    clap_id nextTimer_ = 1;
    bool callbackRequested_ = false;
    std::function<bool(uint32_t, uint32_t)> decideResize_;
    friend struct ClapHostCallbacks;
};

template <typename Extension> const Extension* ClapPlugin::extension(const char* id) const
{
    return static_cast<const Extension*>(plugin_->get_extension(plugin_, id));
}

// Path of the built module: $ROTANOVA_CLAP_MODULE, else the build's.
std::string clapModulePath();

} // namespace rotanova::hosts
