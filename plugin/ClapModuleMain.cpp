// The CLAP module: DPF's plug-in main under another name for its entry, and our own `clap_entry`
// in front of it. DPF 1.6 leaves the descriptor's version and address empty, so hosts would list
// Rotanova without a version; the entry here hands out DPF's factory with both filled in.
#define clap_entry rotanovaFrameworkClapEntry
#include "DistrhoPluginMain.cpp"
#undef clap_entry

#include <cstring>

namespace {

const clap_plugin_factory_t* frameworkFactory()
{
    return static_cast<const clap_plugin_factory_t*>(rotanovaFrameworkClapEntry.get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// Built once from DPF's descriptor, whose texts are literals of the plug-in and outlive any instance.
const clap_plugin_descriptor_t* completedDescriptor(const clap_plugin_descriptor_t* framework)
{
    static const clap_plugin_descriptor_t completed = [framework] {
        clap_plugin_descriptor_t descriptor = *framework;
        descriptor.url = ROTANOVA_MAKER_SITE;
        descriptor.version = ROTANOVA_VERSION_TEXT;
        return descriptor;
    }();
    return &completed;
}

uint32_t pluginCount(const clap_plugin_factory_t*)
{
    return frameworkFactory()->get_plugin_count(frameworkFactory());
}

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
    const clap_plugin_descriptor_t* framework = frameworkFactory()->get_plugin_descriptor(frameworkFactory(), index);
    return framework != nullptr ? completedDescriptor(framework) : nullptr;
}

const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    const clap_plugin_t* plugin = frameworkFactory()->create_plugin(frameworkFactory(), host, pluginId);
    // DPF allocates the plug-in record itself, so it is ours to complete.
    if (plugin != nullptr && plugin->desc != nullptr)
        const_cast<clap_plugin_t*>(plugin)->desc = completedDescriptor(plugin->desc);
    return plugin;
}

const clap_plugin_factory_t completedFactory = {pluginCount, pluginDescriptor, createPlugin};

bool entryInit(const char* pluginPath)
{
    return rotanovaFrameworkClapEntry.init(pluginPath);
}

void entryDeinit()
{
    rotanovaFrameworkClapEntry.deinit();
}

const void* entryFactory(const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return frameworkFactory() != nullptr ? &completedFactory : nullptr;
    return rotanovaFrameworkClapEntry.get_factory(factoryId);
}

} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, entryInit, entryDeinit, entryFactory};
