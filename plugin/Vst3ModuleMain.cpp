// The VST3 module: DPF's plug-in main under another name for its factory, and our own
// `GetPluginFactory` in front of it.
//
// DPF 1.6 builds the component and the edit controller as one object. Its edit controller
// takes a host's setParamNormalized without telling the plug-in: the value reaches it only
// with the next process call, as a parameter change. A host that sets a parameter while
// no block runs (a stopped engine, a plug-in put to sleep) and then saves would store the
// document from before the change, and DPF's own saved parameter values from before it too.
// Every edit controller handed out here passes the value on at once, through the same
// wrapper function DPF's process call uses, so the plug-in and DPF's saved values agree
// with the host. That function also writes DPF's cached value, which the audio thread
// writes in process: a plain float both ways, as DPF's own two-object form does.
#define GetPluginFactory rotanovaFrameworkGetPluginFactory
#include "DistrhoPluginMain.cpp"
#undef GetPluginFactory

#include "HostParameterValue.hpp"
#include "ParameterEffects.hpp"

namespace {

using DISTRHO::dpf_component;
using DISTRHO::dpf_edit_controller;
using DISTRHO::dpf_factory;
using DISTRHO::PluginVst3;

v3_result V3_API setParameterNormalisedForPlugin(void* self, v3_param_id id, double normalised)
{
    const v3_result result = dpf_edit_controller::set_parameter_normalised(self, id, normalised);
    if (result != V3_OK || id < DISTRHO::kVst3InternalParameterCount)
        return result;
    const uint32_t index = id - DISTRHO::kVst3InternalParameterCount;
    if (!rotanova::isHostParameter(index))
        return result;
    dpf_edit_controller* const controller = *static_cast<dpf_edit_controller**>(self);
    if (PluginVst3* const vst3 = controller->vst3)
        vst3->_setNormalizedPluginParameterValue(index, normalised);
    return result;
}

// The component makes its edit controller when a host first asks for it; the controller
// keeps its functions per object, so ours is put in place then.
v3_result V3_API componentQueryInterface(void* self, const v3_tuid iid, void** iface)
{
    const v3_result result = dpf_component::query_interface_component(self, iid, iface);
    if (result == V3_OK && v3_tuid_match(iid, v3_edit_controller_iid) && iface != nullptr && *iface != nullptr) {
        dpf_edit_controller* const controller = *static_cast<dpf_edit_controller**>(*iface);
        controller->ctrl.set_parameter_normalised = setParameterNormalisedForPlugin;
    }
    return result;
}

v3_result V3_API createInstance(void* self, const v3_tuid classId, const v3_tuid iid, void** instance)
{
    const v3_result result = dpf_factory::create_instance(self, classId, iid, instance);
    if (result == V3_OK && v3_tuid_match(classId, *reinterpret_cast<const v3_tuid*>(&DISTRHO::dpf_tuid_class))
        && instance != nullptr && *instance != nullptr) {
        dpf_component* const component = *static_cast<dpf_component**>(*instance);
        component->query_interface = componentQueryInterface;
    }
    return result;
}

} // namespace

DISTRHO_PLUGIN_EXPORT
const void* GetPluginFactory(void);

const void* GetPluginFactory(void)
{
    const void* const factory = rotanovaFrameworkGetPluginFactory();
    if (factory != nullptr)
        (*static_cast<dpf_factory* const*>(factory))->v1.create_instance = createInstance;
    return factory;
}
