#pragma once
// A VST3 host for one plug-in class: loads the module from its bundle, reads the
// factory, creates and connects the component and the edit controller, sets the
// buses, activates, and runs blocks with a process context and parameter changes.

#include "HostedPlugin.hpp"
#include "ModuleLibrary.hpp"
#include "Vst3HostObjects.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rotanova::hosts {

struct Vst3ClassInfo {
    std::string name;
    std::string category;
    std::string subCategories;
    std::string vendor;
    std::string version;
    v3_tuid classId{};
};

struct Vst3BusInfo {
    std::string name;
    int32_t channels = 0;
};

struct Vst3ParameterInfo {
    v3_param_id id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    int32_t stepCount = 0;
    double defaultNormalised = 0.0;
    int32_t flags = 0;
};

// The module, loaded once and shared by every instance made from it.
class Vst3Module {
public:
    static std::shared_ptr<Vst3Module> open(const std::string& bundlePath, std::string& error);
    ~Vst3Module();

    v3_plugin_factory** factory() const { return factory_; }
    HostApplication& host() { return host_; }
    std::string vendor;
    std::string url;
    std::vector<Vst3ClassInfo> classes;

private:
    Vst3Module() = default;
    ModuleLibrary library_;
    v3_plugin_factory** factory_ = nullptr;
    HostApplication host_;
    bool entered_ = false;
};

class Vst3Plugin : public HostedPlugin {
public:
    // Creates the first "Audio Module Class" of the module.
    static std::unique_ptr<Vst3Plugin> create(std::shared_ptr<Vst3Module> module, std::string& error);
    ~Vst3Plugin() override;

    // Declarations as the host sees them.
    std::vector<Vst3BusInfo> buses(int32_t mediaType, int32_t direction) const;
    std::vector<Vst3ParameterInfo> parameters() const;
    v3_param_id parameterId(uint32_t index) const { return parameterIds_.at(index); }
    double plainValue(uint32_t index, double normalised) const;
    double normalisedValue(uint32_t index, double plain) const;
    int restartRequests() const { return handler_.restartRequests(); }
    // Whether both audio outputs hold zeros in the first `frames` frames of the last block.
    bool lastBlockWasSilent(uint32_t frames) const;

    // The editor view the edit controller makes (null when it has none); the caller owns a reference.
    v3_plugin_view** createEditorView();
    // A value the host shows the edit controller, as it does for automation it plays.
    void setControllerParameter(uint32_t index, float value);

    void activate(double sampleRate, uint32_t maxBlock) override;
    bool loadEngineDocument(const std::string& documentText) override;
    bool loadProgram(uint32_t index) override;
    // The names the program-change parameter shows for its values, in order (empty: none).
    std::vector<std::string> programNames() const;
    void setParameter(uint32_t index, float value) override;
    void setParameterWhileStopped(uint32_t index, float value) override { setControllerParameter(index, value); }
    bool restoreEngineStateAlone(const std::string& documentText) override { return loadEngineDocument(documentText); }
    void queueIncoming(const std::vector<MidiEventLine>& events) override;
    void process(const BlockTransport& transport, std::vector<MidiEventLine>& events) override;
    float outputParameter(uint32_t index) const override;
    std::string saveState() override;
    bool loadState(const std::string& blob) override;

private:
    explicit Vst3Plugin(std::shared_ptr<Vst3Module> module);
    bool build(std::string& error);

    std::shared_ptr<Vst3Module> module_;
    v3_component** component_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_connection_point** componentPoint_ = nullptr;
    v3_connection_point** controllerPoint_ = nullptr;
    ComponentHandler handler_;
    bool active_ = false;

    std::vector<v3_param_id> parameterIds_; // by the plug-in's own index
    std::map<uint32_t, float> outputValues_;
    ParamChanges inputChanges_;
    ParamChanges outputChanges_;
    EventList inputEvents_;
    EventList outputEvents_;
    std::vector<float> left_, right_;
};

// Bundle path of the built plug-in: $ROTANOVA_VST3_BUNDLE, else the build's.
std::string vst3BundlePath();

} // namespace rotanova::hosts
