#include "Lv2Editor.hpp"

#include <lv2/atom/atom.h>

namespace rotanova::hosts {

Lv2Editor::Lv2Editor(std::unique_ptr<Lv2Plugin> plugin)
    : plugin_(std::move(plugin))
{
}

Lv2Editor::~Lv2Editor()
{
    close();
}

bool Lv2Editor::open(unsigned long x11Parent, std::string& error)
{
    LilvWorld* world = plugin_->world();
    LilvNode* x11Class = lilv_new_uri(world, LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis(plugin_->lilvPlugin());
    const LilvUI* ui = nullptr;
    LILV_FOREACH (uis, i, uis)
        if (lilv_ui_is_a(lilv_uis_get(uis, i), x11Class))
            ui = lilv_uis_get(uis, i);
    std::string uiUri, binary, bundle;
    if (ui != nullptr) {
        uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
        char* binaryPath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundlePath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        binary = binaryPath != nullptr ? binaryPath : "";
        bundle = bundlePath != nullptr ? bundlePath : "";
        lilv_free(binaryPath);
        lilv_free(bundlePath);
    }
    lilv_uis_free(uis);
    lilv_node_free(x11Class);
    if (ui == nullptr || binary.empty()) {
        error = "the bundle declares no X11 UI";
        return false;
    }
    if (!library_.open(binary, error))
        return false;
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(library_.symbol("lv2ui_descriptor"));
    for (uint32_t i = 0; entry != nullptr; ++i) {
        const LV2UI_Descriptor* d = entry(i);
        if (d == nullptr)
            break;
        if (uiUri == d->URI)
            descriptor_ = d;
    }
    if (descriptor_ == nullptr) {
        error = binary + " has no descriptor for " + uiUri;
        return false;
    }

    eventTransfer_ = plugin_->map(LV2_ATOM__eventTransfer);
    featureStore_ = {
        {LV2_URID__map, plugin_->uridMap()},
        {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(plugin_->options())},
        {LV2_UI__parent, reinterpret_cast<void*>(x11Parent)},
        {LV2_UI__idleInterface, nullptr},
    };
    features_.clear();
    for (const LV2_Feature& feature : featureStore_)
        features_.push_back(&feature);
    features_.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    handle_ = descriptor_->instantiate(descriptor_, lilv_node_as_uri(lilv_plugin_get_uri(plugin_->lilvPlugin())),
                                       bundle.c_str(), write, this, &widget, features_.data());
    if (handle_ == nullptr) {
        error = "the UI did not instantiate";
        return false;
    }
    if (descriptor_->extension_data != nullptr)
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
    if (idle_ == nullptr) {
        error = "the UI has no idle interface";
        return false;
    }
    return true;
}

void Lv2Editor::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto* editor = static_cast<Lv2Editor*>(controller);
    if (protocol == 0 && size == sizeof(float))
        editor->plugin_->writeControlPort(port, *static_cast<const float*>(buffer));
    else if (protocol == editor->eventTransfer_)
        editor->plugin_->writeEventNextBlock(port, static_cast<const LV2_Atom*>(buffer), size);
}

void Lv2Editor::runHostLoopOnce()
{
    if (idle_ != nullptr && handle_ != nullptr)
        idle_->idle(handle_);
    // The host keeps running the plug-in, which takes the UI's writes from its event input,
    // and shows the UI what the plug-in writes to its event output.
    BlockTransport stopped;
    stopped.playing = false;
    std::vector<MidiEventLine> events;
    plugin_->process(stopped, events);
    for (const std::vector<uint8_t>& atom : plugin_->takeOutputAtoms())
        if (handle_ != nullptr && descriptor_->port_event != nullptr)
            descriptor_->port_event(handle_, plugin_->eventsOutputPort(), static_cast<uint32_t>(atom.size()),
                                    eventTransfer_, atom.data());
}

// As an LV2 host applies a preset: the plug-in gets the preset's ports and state, and the
// UI the new port values; the state reaches the UI from the plug-in's event output.
bool Lv2Editor::loadProgram(uint32_t index)
{
    if (!plugin_->loadProgram(index))
        return false;
    for (uint32_t parameter = 0; parameter < 100; ++parameter) {
        if (parameter == kPlayheadParameter || parameter == kRunningParameter)
            continue;
        const uint32_t port = plugin_->portOfParameter(parameter);
        const float value = plugin_->controlPortValue(port);
        if (handle_ != nullptr && descriptor_->port_event != nullptr)
            descriptor_->port_event(handle_, port, sizeof(float), 0, &value);
    }
    return true;
}

void Lv2Editor::automate(uint32_t index, float value)
{
    plugin_->setParameter(index, value);
    if (handle_ != nullptr && descriptor_->port_event != nullptr)
        descriptor_->port_event(handle_, plugin_->portOfParameter(index), sizeof(float), 0, &value);
}

std::string Lv2Editor::savedWindowSettings()
{
    return plugin_->savedStates()["urn:distrho:ui"];
}

void Lv2Editor::close()
{
    if (handle_ == nullptr)
        return;
    descriptor_->cleanup(handle_);
    handle_ = nullptr;
    idle_ = nullptr;
}

} // namespace rotanova::hosts
