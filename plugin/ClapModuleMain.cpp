// The CLAP module: DPF's plug-in main under another name for its entry, and our own `clap_entry`
// in front of it. DPF 1.6 leaves the descriptor's version and address empty, so hosts would list
// Rotanova without a version; the entry here hands out DPF's factory with both filled in.
// DPF 1.6's CLAP wrapper knows no presets either: the entry adds a preset discovery factory
// that lists the factory programs, and every instance gets the preset-load extension.
#define clap_entry rotanovaFrameworkClapEntry
#include "DistrhoPluginMain.cpp"
#undef clap_entry

#include "Base64.hpp"
#include "ClapPresetInterfaces.hpp"
#include "FactoryPrograms.hpp"
#include "ParameterTable.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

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

uint32_t pluginCount(const clap_plugin_factory_t*) { return frameworkFactory()->get_plugin_count(frameworkFactory()); }

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
    const clap_plugin_descriptor_t* framework = frameworkFactory()->get_plugin_descriptor(frameworkFactory(), index);
    return framework != nullptr ? completedDescriptor(framework) : nullptr;
}

// ---- Presets: the factory programs, loaded by their index as the load key ----

// DPF's own record functions of every instance (the same for all), and each instance's host.
decltype(clap_plugin_t::get_extension) frameworkGetExtension = nullptr;
decltype(clap_plugin_t::destroy) frameworkDestroy = nullptr;
std::mutex instanceHostsLock;
std::map<const clap_plugin_t*, const clap_host_t*> instanceHosts;

// A load key is a program index in decimal, nothing else.
bool programOfLoadKey(const char* key, uint32_t& index)
{
    if (key == nullptr || *key < '0' || *key > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(key, &end, 10);
    if (errno != 0 || *end != '\0' || value >= rotanova::factoryProgramCount())
        return false;
    index = static_cast<uint32_t>(value);
    return true;
}

void appendItem(std::string& blob, const std::string& item)
{
    blob += item;
    blob += '\0';
}

// The program as a saved state of DPF's wrapper: the program, its two states and its
// parameter values, so that the wrapper's own load brings plug-in, host and editor in step
// (a state naming only the program would leave the wrapper's parameter cache behind).
std::string programState(uint32_t index)
{
    const rotanova::FactoryProgram& program = *rotanova::factoryProgram(index);
    std::string blob;
    appendItem(blob, "__dpf_program__");
    appendItem(blob, std::to_string(index));
    appendItem(blob, "__dpf_state_begin__");
    appendItem(blob, "engine");
    appendItem(blob, rotanova::base64Encode(program.engineDocument));
    appendItem(blob, "ui");
    appendItem(blob, program.uiState);
    appendItem(blob, "__dpf_state_end__");
    appendItem(blob, "__dpf_parameters_begin__");
    for (uint32_t p = 0; p < rotanova::kFactoryProgramParameters; ++p) {
        rotanova::ParameterInfo info;
        if (!rotanova::describeParameter(p, info) || (info.hints & rotanova::kHintOutput) != 0)
            continue;
        char value[48];
        // The wrapper reads the values back in this process's locale, as it writes its own.
        if (info.hints & rotanova::kHintInteger)
            std::snprintf(value, sizeof value, "%d", static_cast<int>(program.parameterValues[p]));
        else
            std::snprintf(value, sizeof value, "%.9g", static_cast<double>(program.parameterValues[p]));
        appendItem(blob, info.symbol);
        appendItem(blob, value);
    }
    appendItem(blob, "__dpf_parameters_end__");
    blob += '\xfe';
    return blob;
}

struct BlobStream {
    std::string bytes;
    size_t position = 0;

    static int64_t CLAP_ABI read(const clap_istream_t* stream, void* buffer, uint64_t size)
    {
        auto* self = static_cast<BlobStream*>(stream->ctx);
        const uint64_t left = self->bytes.size() + 1 - self->position; // with the final NUL
        const uint64_t count = size < left ? size : left;
        std::memcpy(buffer, self->bytes.c_str() + self->position, count);
        self->position += count;
        return static_cast<int64_t>(count);
    }
};

const clap_host_t* hostOf(const clap_plugin_t* plugin)
{
    std::lock_guard<std::mutex> lock(instanceHostsLock);
    const auto found = instanceHosts.find(plugin);
    return found != instanceHosts.end() ? found->second : nullptr;
}

const clap_host_preset_load_t* hostPresetLoad(const clap_host_t* host)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    if (const void* ext = host->get_extension(host, kClapExtPresetLoad))
        return static_cast<const clap_host_preset_load_t*>(ext);
    return static_cast<const clap_host_preset_load_t*>(host->get_extension(host, kClapExtPresetLoadCompat));
}

bool CLAP_ABI presetFromLocation(const clap_plugin_t* plugin, uint32_t kind, const char* location, const char* key)
{
    uint32_t index = 0;
    const clap_host_t* host = hostOf(plugin);
    const clap_host_preset_load_t* hostLoad = hostPresetLoad(host);
    if (kind != kClapPresetLocationPlugin || location != nullptr || !programOfLoadKey(key, index)) {
        if (hostLoad != nullptr && hostLoad->on_error != nullptr)
            hostLoad->on_error(host, kind, location, key, 0, "Rotanova has no such preset");
        return false;
    }
    const auto* state = static_cast<const clap_plugin_state_t*>(frameworkGetExtension(plugin, CLAP_EXT_STATE));
    BlobStream stream{programState(index)};
    const clap_istream_t in{&stream, BlobStream::read};
    if (state == nullptr || !state->load(plugin, &in))
        return false;
    if (hostLoad != nullptr && hostLoad->loaded != nullptr)
        hostLoad->loaded(host, kind, location, key);
    return true;
}

const clap_plugin_preset_load_t presetLoad = {presetFromLocation};

const void* CLAP_ABI pluginExtension(const clap_plugin_t* plugin, const char* id)
{
    if (id != nullptr && (std::strcmp(id, kClapExtPresetLoad) == 0 || std::strcmp(id, kClapExtPresetLoadCompat) == 0))
        return &presetLoad;
    return frameworkGetExtension(plugin, id);
}

void CLAP_ABI pluginDestroy(const clap_plugin_t* plugin)
{
    {
        std::lock_guard<std::mutex> lock(instanceHostsLock);
        instanceHosts.erase(plugin);
    }
    frameworkDestroy(plugin);
}

// The preset discovery factory: one provider, whose presets live inside the plug-in.
const clap_preset_discovery_provider_descriptor_t providerDescriptor
    = {CLAP_VERSION, "sound.halvorn.rotanova.factory-presets", "Rotanova factory presets", "Halvorn Sound"};

bool CLAP_ABI providerInit(const clap_preset_discovery_provider_t* provider)
{
    const auto* indexer = static_cast<const clap_preset_discovery_indexer_t*>(provider->provider_data);
    const clap_preset_discovery_location_t location
        = {kClapPresetIsFactoryContent, "Rotanova", kClapPresetLocationPlugin, nullptr};
    return indexer->declare_location(indexer, &location);
}

void CLAP_ABI providerDestroy(const clap_preset_discovery_provider_t* provider) { delete provider; }

// Every program by its page name; its kind ("drums", "melodic") and its menu group as features.
bool CLAP_ABI providerMetadata(const clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                               const clap_preset_discovery_metadata_receiver_t* receiver)
{
    if (kind != kClapPresetLocationPlugin || location != nullptr)
        return false;
    const clap_universal_plugin_id_t pluginId = {"clap", DISTRHO_PLUGIN_CLAP_ID};
    for (uint32_t i = 0; i < rotanova::factoryProgramCount(); ++i) {
        const rotanova::FactoryProgram& program = *rotanova::factoryProgram(i);
        const std::string key = std::to_string(i);
        if (!receiver->begin_preset(receiver, program.name, key.c_str()))
            break;
        receiver->add_plugin_id(receiver, &pluginId);
        receiver->set_flags(receiver, kClapPresetIsFactoryContent);
        receiver->add_creator(receiver, "Halvorn Sound");
        receiver->add_feature(receiver, program.kind);
        if (program.group[0] != '\0')
            receiver->add_feature(receiver, program.group);
    }
    return true;
}

const void* CLAP_ABI providerExtension(const clap_preset_discovery_provider_t*, const char*) { return nullptr; }

uint32_t CLAP_ABI providerCount(const clap_preset_discovery_factory_t*) { return 1; }

const clap_preset_discovery_provider_descriptor_t* CLAP_ABI providerDescriptorAt(const clap_preset_discovery_factory_t*,
                                                                                 uint32_t index)
{
    return index == 0 ? &providerDescriptor : nullptr;
}

const clap_preset_discovery_provider_t* CLAP_ABI createProvider(const clap_preset_discovery_factory_t*,
                                                                const clap_preset_discovery_indexer_t* indexer,
                                                                const char* id)
{
    if (indexer == nullptr || id == nullptr || std::strcmp(id, providerDescriptor.id) != 0)
        return nullptr;
    return new clap_preset_discovery_provider_t{
        &providerDescriptor, const_cast<clap_preset_discovery_indexer_t*>(indexer),
        providerInit,        providerDestroy,
        providerMetadata,    providerExtension};
}

const clap_preset_discovery_factory_t presetDiscoveryFactory = {providerCount, providerDescriptorAt, createProvider};

const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    const clap_plugin_t* plugin = frameworkFactory()->create_plugin(frameworkFactory(), host, pluginId);
    if (plugin == nullptr)
        return nullptr;
    // DPF allocates the plug-in record itself, so it is ours to complete.
    auto* record = const_cast<clap_plugin_t*>(plugin);
    if (record->desc != nullptr)
        record->desc = completedDescriptor(record->desc);
    static std::once_flag frameworkFunctions;
    std::call_once(frameworkFunctions, [record] {
        frameworkGetExtension = record->get_extension;
        frameworkDestroy = record->destroy;
    });
    record->get_extension = pluginExtension;
    record->destroy = pluginDestroy;
    std::lock_guard<std::mutex> lock(instanceHostsLock);
    instanceHosts[plugin] = host;
    return plugin;
}

const clap_plugin_factory_t completedFactory = {pluginCount, pluginDescriptor, createPlugin};

bool entryInit(const char* pluginPath) { return rotanovaFrameworkClapEntry.init(pluginPath); }

void entryDeinit() { rotanovaFrameworkClapEntry.deinit(); }

const void* entryFactory(const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return frameworkFactory() != nullptr ? &completedFactory : nullptr;
    if (factoryId != nullptr
        && (std::strcmp(factoryId, kClapPresetDiscoveryFactoryId) == 0
            || std::strcmp(factoryId, kClapPresetDiscoveryFactoryIdCompat) == 0))
        return &presetDiscoveryFactory;
    return rotanovaFrameworkClapEntry.get_factory(factoryId);
}

} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, entryInit, entryDeinit, entryFactory};
