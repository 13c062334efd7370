// The LV2 module: DPF's plug-in main under another name for its descriptor, and our own
// `lv2_descriptor` in front of it.
//
// An LV2 host owns the control ports: their values are the host's settings. DPF reads
// them only in run, and only the ones that changed since its last run. A host that
// restores a project sets the ports and restores the state, in either order (lilv restores
// the state first, then the ports); a restored document must not undo a port the host
// holds, even one DPF saw before and will not pass on again. So the first run after a
// restore reads every connected control port afresh, and so does every save (the ports
// then hold what the host shows), handing each to the plug-in as the host's value; the
// plug-in's rule (a value the host set stands over the document's copy) does the rest.
//
// To know the ports, every instance is wrapped: the host's handle is ours, holding DPF's
// handle and the port addresses. Hosts connect ports from the audio thread too (Ardour
// does before every cycle), so connecting stays a plain store, and reading the ports
// afresh in run costs one load in every other block. Every interface DPF offers is passed
// on with DPF's handle in place of ours; an interface DPF might add later is not offered,
// as it would get a handle it does not know.
#define lv2_descriptor rotanovaFrameworkLv2Descriptor
#include "DistrhoPluginMain.cpp"
#undef lv2_descriptor

#include "HostParameterValue.hpp"
#include "ParameterEffects.hpp"

#include <atomic>

namespace {

// DPF numbers the ports: audio inputs, audio outputs, the event input and output, then
// one control port per parameter, in parameter order.
constexpr uint32_t kFirstParameterPort = DISTRHO_PLUGIN_NUM_INPUTS + DISTRHO_PLUGIN_NUM_OUTPUTS
    + (DISTRHO_LV2_USE_EVENTS_IN ? 1 : 0) + (DISTRHO_LV2_USE_EVENTS_OUT ? 1 : 0)
    + (DISTRHO_PLUGIN_WANT_LATENCY ? 1 : 0);

struct Instance {
    LV2_Handle framework = nullptr;
    void* plugin = nullptr; // the plug-in object behind DPF's handle
    std::atomic<const float*> controlPorts[rotanova::kParameterCount] = {};
    std::atomic<bool> restoredSinceRun{false};
};

LV2_Handle frameworkHandle(LV2_Handle ours) { return static_cast<Instance*>(ours)->framework; }

const LV2_Descriptor* framework() { return rotanovaFrameworkLv2Descriptor(0); }

template <class Interface> const Interface* frameworkInterface(const char* uri)
{
    return static_cast<const Interface*>(framework()->extension_data(uri));
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features)
{
    LV2_Handle handle = framework()->instantiate(descriptor, sampleRate, bundlePath, features);
    if (handle == nullptr)
        return nullptr;
    auto* instance = new Instance;
    instance->framework = handle;
    instance->plugin = rotanova::pluginLastConstructedOnThisThread();
    return instance;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    auto* instance = static_cast<Instance*>(handle);
    if (port >= kFirstParameterPort && port - kFirstParameterPort < rotanova::kParameterCount)
        instance->controlPorts[port - kFirstParameterPort].store(static_cast<const float*>(data),
                                                                 std::memory_order_relaxed);
    framework()->connect_port(instance->framework, port, data);
}

void activate(LV2_Handle handle) { framework()->activate(frameworkHandle(handle)); }
void deactivate(LV2_Handle handle) { framework()->deactivate(frameworkHandle(handle)); }

void cleanup(LV2_Handle handle)
{
    auto* instance = static_cast<Instance*>(handle);
    framework()->cleanup(instance->framework);
    delete instance;
}

void readControlPortsAfresh(LV2_Handle handle)
{
    auto* instance = static_cast<Instance*>(handle);
    for (uint32_t i = 0; i < rotanova::kParameterCount; ++i) {
        const float* port = instance->controlPorts[i].load(std::memory_order_relaxed);
        if (port != nullptr && rotanova::isHostParameter(i))
            rotanova::setHostParameterValue(instance->plugin, i, *port);
    }
}

void run(LV2_Handle handle, uint32_t frames)
{
    auto* instance = static_cast<Instance*>(handle);
    if (instance->restoredSinceRun.load(std::memory_order_relaxed)
        && instance->restoredSinceRun.exchange(false, std::memory_order_acquire))
        readControlPortsAfresh(handle);
    framework()->run(instance->framework, frames);
}

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                      const LV2_Feature* const* features)
{
    readControlPortsAfresh(handle);
    return frameworkInterface<LV2_State_Interface>(LV2_STATE__interface)
        ->save(frameworkHandle(handle), store, state, flags, features);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t flags, const LV2_Feature* const* features)
{
    const LV2_State_Status status = frameworkInterface<LV2_State_Interface>(LV2_STATE__interface)
                                        ->restore(frameworkHandle(handle), retrieve, state, flags, features);
    static_cast<Instance*>(handle)->restoredSinceRun.store(true, std::memory_order_release);
    return status;
}

uint32_t getOptions(LV2_Handle handle, LV2_Options_Option* options)
{
    return frameworkInterface<LV2_Options_Interface>(LV2_OPTIONS__interface)->get(frameworkHandle(handle), options);
}

uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options)
{
    return frameworkInterface<LV2_Options_Interface>(LV2_OPTIONS__interface)->set(frameworkHandle(handle), options);
}

const LV2_Program_Descriptor* getProgram(LV2_Handle handle, uint32_t index)
{
    return frameworkInterface<LV2_Programs_Interface>(LV2_PROGRAMS__Interface)
        ->get_program(frameworkHandle(handle), index);
}

void selectProgram(LV2_Handle handle, uint32_t bank, uint32_t program)
{
    frameworkInterface<LV2_Programs_Interface>(LV2_PROGRAMS__Interface)
        ->select_program(frameworkHandle(handle), bank, program);
}

LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle respondHandle,
                       uint32_t size, const void* data)
{
    return frameworkInterface<LV2_Worker_Interface>(LV2_WORKER__interface)
        ->work(frameworkHandle(handle), respond, respondHandle, size, data);
}

LV2_Worker_Status workResponse(LV2_Handle handle, uint32_t size, const void* body)
{
    return frameworkInterface<LV2_Worker_Interface>(LV2_WORKER__interface)
        ->work_response(frameworkHandle(handle), size, body);
}

#if DISTRHO_PLUGIN_WANT_DIRECT_ACCESS
#error "DPF's direct-access extension would get our handle: pass it on as the others are"
#endif

const void* extensionData(const char* uri)
{
    static const LV2_State_Interface state = {save, restore};
    static const LV2_Options_Interface options = {getOptions, setOptions};
    static const LV2_Programs_Interface programs = {getProgram, selectProgram};
    static const LV2_Worker_Interface worker = {work, workResponse, nullptr};
    if (uri == nullptr || framework()->extension_data(uri) == nullptr)
        return nullptr;
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
        return &options;
    if (std::strcmp(uri, LV2_PROGRAMS__Interface) == 0)
        return &programs;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0)
        return &worker;
    return nullptr;
}

const LV2_Descriptor* descriptor()
{
    static const LV2_Descriptor ours = {
        framework()->URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
    };
    return &ours;
}

} // namespace

DISTRHO_PLUGIN_EXPORT
const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? descriptor() : nullptr; }
