// The LV2 UI module: DPF's UI main under another name for its descriptor, and our own
// `lv2ui_descriptor` in front of it. Its entry points:
// - take a handle only while it is a live UI: hosts call them after teardown (suil sets
//   its handle to null when the window goes and jalv still passes it to port_event),
//   and DPF would use whatever they pass;
// - keep the plug-in's MIDI output away from the UI, which has no use for it (DPF logs a
//   line for every such event);
// - hand the editor's size to the host when the UI is embedded in a host window: DPF has
//   no way to ask an LV2 host for a size, and would resize its window behind the host's
//   back instead. The host's ui:resize, if it offers one, is asked.
#define lv2ui_descriptor rotanovaFrameworkLv2UiDescriptor
#include "DistrhoUIMain.cpp"
#undef lv2ui_descriptor

#include "HostSizeRequests.hpp"

#include <cstring>
#include <map>
#include <mutex>

namespace {

const LV2UI_Descriptor* framework()
{
    return rotanovaFrameworkLv2UiDescriptor(0);
}

template <class Interface>
const Interface* frameworkInterface(const char* uri)
{
    const LV2UI_Descriptor* descriptor = framework();
    if (descriptor == nullptr || descriptor->extension_data == nullptr)
        return nullptr;
    return static_cast<const Interface*>(descriptor->extension_data(uri));
}

const void* hostFeature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features[i] != nullptr; ++i)
        if (features[i]->URI != nullptr && std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    return nullptr;
}

struct LiveUi {
    LV2_URID eventTransfer = 0;
    LV2_URID midiEvent = 0;
    std::uintptr_t hostSizedWindow = 0; // registered with HostSizeRequests, else 0
};

// Every UI between instantiate and cleanup. Hosts call from their UI thread; the lock
// only guards against hosts that keep more than one.
class LiveUis {
public:
    void add(LV2UI_Handle handle, const LiveUi& ui)
    {
        std::lock_guard<std::mutex> hold(lock_);
        uis_[handle] = ui;
    }

    bool find(LV2UI_Handle handle, LiveUi& ui)
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto found = uis_.find(handle);
        if (found == uis_.end())
            return false;
        ui = found->second;
        return true;
    }

    bool take(LV2UI_Handle handle, LiveUi& ui)
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto found = uis_.find(handle);
        if (found == uis_.end())
            return false;
        ui = found->second;
        uis_.erase(found);
        return true;
    }

private:
    std::mutex lock_;
    std::map<LV2UI_Handle, LiveUi> uis_;
};

LiveUis& liveUis()
{
    static LiveUis uis;
    return uis;
}

bool isLive(LV2UI_Handle handle)
{
    LiveUi ui;
    return handle != nullptr && liveUis().find(handle, ui);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    const LV2UI_Descriptor* descriptor = framework();
    if (descriptor == nullptr || features == nullptr || pluginUri == nullptr)
        return nullptr;
    const auto* map = static_cast<const LV2_URID_Map*>(hostFeature(features, LV2_URID__map));
    if (map == nullptr || map->map == nullptr)
        return nullptr;

    LV2UI_Widget shown = nullptr;
    LV2UI_Handle handle = descriptor->instantiate(descriptor, pluginUri, bundlePath, write, controller, &shown, features);
    if (widget != nullptr)
        *widget = shown;
    if (handle == nullptr)
        return nullptr;

    LiveUi ui;
    ui.eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    ui.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    // Embedded in a host window: its size is the host's to give.
    if (hostFeature(features, LV2_UI__parent) != nullptr && shown != nullptr) {
        ui.hostSizedWindow = reinterpret_cast<std::uintptr_t>(shown);
        rotanova::HostSizeRequests::Ask ask;
        const auto* resize = static_cast<const LV2UI_Resize*>(hostFeature(features, LV2_UI__resize));
        if (resize != nullptr && resize->ui_resize != nullptr)
            ask = [resize](unsigned width, unsigned height) {
                resize->ui_resize(resize->handle, static_cast<int>(width), static_cast<int>(height));
            };
        rotanova::HostSizeRequests::instance().add(ui.hostSizedWindow, ask);
    }
    liveUis().add(handle, ui);
    return handle;
}

void cleanup(LV2UI_Handle handle)
{
    LiveUi ui;
    if (handle == nullptr || !liveUis().take(handle, ui))
        return;
    if (ui.hostSizedWindow != 0)
        rotanova::HostSizeRequests::instance().remove(ui.hostSizedWindow);
    framework()->cleanup(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    LiveUi ui;
    if (handle == nullptr || buffer == nullptr || !liveUis().find(handle, ui))
        return;
    if (format != 0 && format == ui.eventTransfer) {
        if (size < sizeof(LV2_Atom))
            return;
        if (static_cast<const LV2_Atom*>(buffer)->type == ui.midiEvent)
            return;
    }
    framework()->port_event(handle, port, size, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    static const auto* frameworkIdle = frameworkInterface<LV2UI_Idle_Interface>(LV2_UI__idleInterface);
    // Non-zero tells the host that the UI is closed.
    return isLive(handle) ? frameworkIdle->idle(handle) : 1;
}

int show(LV2UI_Handle handle)
{
    static const auto* frameworkShow = frameworkInterface<LV2UI_Show_Interface>(LV2_UI__showInterface);
    return isLive(handle) ? frameworkShow->show(handle) : 1;
}

int hide(LV2UI_Handle handle)
{
    static const auto* frameworkShow = frameworkInterface<LV2UI_Show_Interface>(LV2_UI__showInterface);
    return isLive(handle) ? frameworkShow->hide(handle) : 1;
}

uint32_t getOptions(LV2UI_Handle handle, LV2_Options_Option* options)
{
    static const auto* frameworkOptions = frameworkInterface<LV2_Options_Interface>(LV2_OPTIONS__interface);
    return isLive(handle) && options != nullptr ? frameworkOptions->get(handle, options) : LV2_OPTIONS_ERR_UNKNOWN;
}

uint32_t setOptions(LV2UI_Handle handle, const LV2_Options_Option* options)
{
    static const auto* frameworkOptions = frameworkInterface<LV2_Options_Interface>(LV2_OPTIONS__interface);
    return isLive(handle) && options != nullptr ? frameworkOptions->set(handle, options) : LV2_OPTIONS_ERR_UNKNOWN;
}

void selectProgram(LV2UI_Handle handle, uint32_t bank, uint32_t program)
{
    static const auto* frameworkPrograms = frameworkInterface<LV2_Programs_UI_Interface>(LV2_PROGRAMS__UIInterface);
    if (isLive(handle))
        frameworkPrograms->select_program(handle, bank, program);
}

// Each interface is offered only where DPF offers it, with our guard in front.
const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface = {idle};
    static const LV2UI_Show_Interface showInterface = {show, hide};
    static const LV2_Options_Interface optionsInterface = {getOptions, setOptions};
    static const LV2_Programs_UI_Interface programsInterface = {selectProgram};
    if (uri == nullptr)
        return nullptr;
    const void* offered = framework()->extension_data != nullptr ? framework()->extension_data(uri) : nullptr;
    if (offered == nullptr)
        return nullptr;
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp(uri, LV2_UI__showInterface) == 0)
        return &showInterface;
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
        return &optionsInterface;
    if (std::strcmp(uri, LV2_PROGRAMS__UIInterface) == 0)
        return &programsInterface;
    // An interface we do not know might take a handle: not offered unguarded.
    return nullptr;
}

const LV2UI_Descriptor guardedDescriptor = {DISTRHO_UI_URI, instantiate, cleanup, portEvent, extensionData};

} // namespace

DISTRHO_PLUGIN_EXPORT
const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 && framework() != nullptr ? &guardedDescriptor : nullptr;
}
