// The LV2 UI module: DPF's UI main under another name for its descriptor, and our own
// `lv2ui_descriptor` in front of it. Its entry points:
// - take a handle only while it is a live UI: hosts call them after teardown (suil sets
//   its handle to null when the window goes and jalv still passes it to port_event),
//   and DPF would use whatever they pass;
// - keep the plug-in's MIDI output away from the UI, which has no use for it (DPF logs a
//   line for every such event);
// - hand the editor's size to the host when the UI is embedded in a host window: DPF has
//   no way to ask an LV2 host for a size, and would resize its window behind the host's
//   back instead. The host's ui:resize, if it offers one, is asked;
// - deliver the editor's states straight to the plug-in when the host lets the UI reach
//   it (instance and data access). DPF sends every state through the event input and the
//   host's worker, and hosts size their worker queue for small messages: jalv's holds
//   4096 bytes, less than any engine document, and drops the rest without a word. The
//   plug-in's own worker function is called instead, as the host's worker thread would.
#define lv2ui_descriptor rotanovaFrameworkLv2UiDescriptor
#include "DistrhoUIMain.cpp"
#undef lv2ui_descriptor

#include "HostSizeRequests.hpp"
#include "src/lv2/worker.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

const LV2UI_Descriptor* framework() { return rotanovaFrameworkLv2UiDescriptor(0); }

template <class Interface> const Interface* frameworkInterface(const char* uri)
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

// The UI's writes, made before DPF's instantiate (DPF writes during it): to the host, or
// for states straight to the plug-in's worker function when the host gives access.
struct UiWrites {
    LV2UI_Write_Function hostWrite = nullptr;
    LV2UI_Controller hostController = nullptr;
    LV2_URID eventTransfer = 0;
    LV2_URID keyValue = 0;
    LV2_Handle plugin = nullptr;
    const LV2_Worker_Interface* worker = nullptr;
};

LV2_Worker_Status respondNothing(LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }

// A state from the UI: an atom of DPF's key/value type, the key and the value each ended by
// a zero byte. The UI's hello to the plug-in ("__dpf_ui_data__") is handled by the plug-in's
// run, not its worker, and takes the host's way.
bool isDeliverableState(const UiWrites& writes, uint32_t size, const void* buffer)
{
    if (size < sizeof(LV2_Atom))
        return false;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->type != writes.keyValue || atom->size == 0 || atom->size > size - sizeof(LV2_Atom))
        return false;
    const char* key = reinterpret_cast<const char*>(atom + 1);
    const void* keyEnd = std::memchr(key, '\0', atom->size);
    return keyEnd != nullptr && std::strcmp(key, "__dpf_ui_data__") != 0;
}

// All of a UI's states take the same way, so the plug-in's worker function never runs on
// two threads at once (the host's worker has nothing left to do for them).
void writeFromUi(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    const auto* writes = static_cast<const UiWrites*>(controller);
    if (writes->worker != nullptr && buffer != nullptr && protocol != 0 && protocol == writes->eventTransfer
        && isDeliverableState(*writes, size, buffer)) {
        writes->worker->work(writes->plugin, respondNothing, nullptr, size, buffer);
        return;
    }
    if (writes->hostWrite != nullptr)
        writes->hostWrite(writes->hostController, port, size, protocol, buffer);
}

struct LiveUi {
    LV2_URID eventTransfer = 0;
    LV2_URID midiEvent = 0;
    std::uintptr_t hostSizedWindow = 0; // registered with HostSizeRequests, else 0
    std::shared_ptr<UiWrites> writes;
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

    auto writes = std::make_shared<UiWrites>();
    writes->hostWrite = write;
    writes->hostController = controller;
    writes->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    writes->keyValue = map->map(map->handle, DISTRHO_PLUGIN_LV2_STATE_PREFIX "KeyValueState");
    const auto* dataAccess = static_cast<const LV2_Extension_Data_Feature*>(hostFeature(features, LV2_DATA_ACCESS_URI));
    LV2_Handle plugin = const_cast<void*>(hostFeature(features, LV2_INSTANCE_ACCESS_URI));
    if (dataAccess != nullptr && dataAccess->data_access != nullptr && plugin != nullptr) {
        const auto* worker = static_cast<const LV2_Worker_Interface*>(dataAccess->data_access(LV2_WORKER__interface));
        if (worker != nullptr && worker->work != nullptr) {
            writes->plugin = plugin;
            writes->worker = worker;
        }
    }

    LV2UI_Widget shown = nullptr;
    LV2UI_Handle handle
        = descriptor->instantiate(descriptor, pluginUri, bundlePath, writeFromUi, writes.get(), &shown, features);
    if (widget != nullptr)
        *widget = shown;
    if (handle == nullptr)
        return nullptr;

    LiveUi ui;
    ui.eventTransfer = writes->eventTransfer;
    ui.midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    ui.writes = writes;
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
