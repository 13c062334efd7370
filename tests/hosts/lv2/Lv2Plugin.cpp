/*
 * Loads one LV2 plug-in from its bundle through lilv and runs it block by block as a host would.
 * load() reads the ports, activate() instantiates the plug-in and connects them to buffers held
 * here, and process() then writes events in, runs a block, does the scheduled work and reads
 * events out. Control values live in controls_, the memory the plug-in's control ports point to,
 * so parameters, presets and restored states take effect simply by changing it. URIs become
 * numbers through one map shared by the plug-in, lilv and the UI. Without an instance, the methods
 * that need one return early.
 */
#include "Lv2Plugin.hpp"

#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "ParameterEffects.hpp"
#include "ParameterNames.hpp"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifndef ROTANOVA_LV2_BUNDLE
#define ROTANOVA_LV2_BUNDLE "Rotanova.lv2"
#endif

namespace rotanova::hosts {

namespace {

// The plug-in keeps states it does not show to hosts under this prefix.
constexpr const char* kEngineStateKey = "urn:distrho:engine";

// Copies the text, so the caller may free the node afterwards. A null node gives an empty string.
std::string nodeText(const LilvNode* node) { return node != nullptr ? lilv_node_as_string(node) : ""; }

} // namespace

// The environment variable wins over the path compiled in; one that is set but empty counts as
// unset.
std::string lv2BundlePath()
{
    const char* value = std::getenv("ROTANOVA_LV2_BUNDLE");
    return value != nullptr && value[0] != '\0' ? value : ROTANOVA_LV2_BUNDLE;
}

// The C callbacks that lilv and the plug-in call. Being static, they find their object through the
// handle, which is the Lv2Plugin except in retrieveEngine, where it is an EngineValue.
struct Lv2HostCallbacks {
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<Lv2Plugin*>(handle)->map(uri);
    }
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        return static_cast<Lv2Plugin*>(handle)->unmap(urid);
    }
    // The data is only valid during this call, so it is copied. The work waits in the queue for
    // runWorker() rather than running inside the plug-in's run.
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<Lv2Plugin*>(handle)->workQueue_.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }
    // Accepts a worker's response and discards it; the plug-in's work_response is not called.
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }
    // Gives lilv a port's value while it saves a state. The result points into controls_. Output
    // ports and unknown symbols give null with size and type 0, so they are not saved.
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
    {
        auto* plugin = static_cast<Lv2Plugin*>(self);
        for (const Lv2PortInfo& p : plugin->ports_)
            if (p.symbol == symbol && p.control && p.input) {
                *size = sizeof(float);
                *type = plugin->map(LV2_ATOM__Float);
                return &plugin->controls_[p.index];
            }
        *size = 0;
        *type = 0;
        return nullptr;
    }
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
    {
        // Preset files write whole numbers as integers: take every number type, as jalv does.
        auto* plugin = static_cast<Lv2Plugin*>(self);
        float number = 0.0f;
        // Type and size must both match before the value is read. A value of another kind returns
        // without touching the port.
        if (type == plugin->map(LV2_ATOM__Float) && size == sizeof(float))
            std::memcpy(&number, value, sizeof number);
        else if (type == plugin->map(LV2_ATOM__Double) && size == sizeof(double))
            number = static_cast<float>(*static_cast<const double*>(value));
        else if ((type == plugin->map(LV2_ATOM__Int) || type == plugin->map(LV2_ATOM__Bool)) && size == sizeof(int32_t))
            number = static_cast<float>(*static_cast<const int32_t*>(value));
        else if (type == plugin->map(LV2_ATOM__Long) && size == sizeof(int64_t))
            number = static_cast<float>(*static_cast<const int64_t*>(value));
        else
            return;
        for (const Lv2PortInfo& p : plugin->ports_)
            if (p.symbol == symbol && p.control && p.input)
                plugin->controls_[p.index] = number;
    }
    // Handle for retrieveEngine: the encoded document, and the plug-in whose map gives the key its
    // number. It must outlive the restore call, as the callback returns a pointer into value.
    struct EngineValue {
        Lv2Plugin* plugin;
        std::string value;
    };
    // Answers the plug-in's questions during a restore. Only the engine key has a value; null for
    // another key says it is not in the state. The size includes the closing zero, so a value of 5
    // characters is reported as 6 bytes.
    static const void* retrieveEngine(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                      uint32_t* flags)
    {
        auto* engine = static_cast<EngineValue*>(handle);
        if (key != engine->plugin->map(kEngineStateKey))
            return nullptr;
        *size = engine->value.size() + 1;
        *type = engine->plugin->map(LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return engine->value.c_str();
    }
};

// Returns null with error filled if the bundle does not load. The map features store the object's
// address, so it is created on the heap, where moving the unique_ptr leaves it in place.
std::unique_ptr<Lv2Plugin> Lv2Plugin::create(const std::string& bundlePath, std::string& error)
{
    std::unique_ptr<Lv2Plugin> plugin(new Lv2Plugin());
    plugin->mapFeature_ = {plugin.get(), Lv2HostCallbacks::map};
    plugin->unmapFeature_ = {plugin.get(), Lv2HostCallbacks::unmap};
    if (!plugin->load(bundlePath, error))
        return nullptr;
    return plugin;
}

bool Lv2Plugin::load(const std::string& bundlePath, std::string& error)
{
    world_ = lilv_world_new();
    std::string path = bundlePath;
    // lilv needs a bundle's URI to end in a slash, so "Rotanova.lv2" becomes "Rotanova.lv2/".
    if (path.empty() || path.back() != '/')
        path += '/';
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, path.c_str());
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);

    const LilvPlugins* plugins = lilv_world_get_all_plugins(world_);
    // The world holds only what this bundle declares, so with exactly one plug-in the first is the
    // right one and no URI has to be searched for.
    if (lilv_plugins_size(plugins) != 1) {
        error = "the bundle " + bundlePath + " holds " + std::to_string(lilv_plugins_size(plugins))
            + " plug-ins, not one";
        return false;
    }
    plugin_ = lilv_plugins_get(plugins, lilv_plugins_begin(plugins));

    LilvNode* inputClass = lilv_new_uri(world_, LV2_CORE__InputPort);
    LilvNode* controlClass = lilv_new_uri(world_, LV2_CORE__ControlPort);
    LilvNode* audioClass = lilv_new_uri(world_, LV2_CORE__AudioPort);
    LilvNode* atomClass = lilv_new_uri(world_, LV2_ATOM__AtomPort);
    const uint32_t count = lilv_plugin_get_num_ports(plugin_);
    // lilv fills in NaN where a port declares no minimum, maximum or default.
    std::vector<float> minimum(count), maximum(count), fallback(count);
    lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), fallback.data());
    controls_.assign(count, 0.0f);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        Lv2PortInfo info;
        info.index = i;
        info.symbol = nodeText(lilv_port_get_symbol(plugin_, port));
        // The name is a new node that must be freed; the symbol above belongs to the port and must
        // not be.
        LilvNode* name = lilv_port_get_name(plugin_, port);
        info.name = nodeText(name);
        lilv_node_free(name);
        info.input = lilv_port_is_a(plugin_, port, inputClass);
        info.control = lilv_port_is_a(plugin_, port, controlClass);
        info.audio = lilv_port_is_a(plugin_, port, audioClass);
        info.atom = lilv_port_is_a(plugin_, port, atomClass);
        info.minimum = minimum[i];
        info.maximum = maximum[i];
        info.fallback = fallback[i];
        // Control ports start at their declared default, or at 0 where it is NaN.
        if (info.control)
            controls_[i] = std::isnan(fallback[i]) ? 0.0f : fallback[i];
        ports_.push_back(info);
    }
    lilv_node_free(inputClass);
    lilv_node_free(controlClass);
    lilv_node_free(audioClass);
    lilv_node_free(atomClass);

    // Parameters are matched to ports by symbol, not by position, because port numbers also count
    // the audio and event ports. One missing symbol fails the load, so after a successful load
    // portOfParameter_ covers every index below kParameterCount.
    for (uint32_t p = 0; p < kParameterCount; ++p) {
        bool found = false;
        for (const Lv2PortInfo& info : ports_)
            if (info.control && info.symbol == parameterSymbol(p)) {
                portOfParameter_[p] = info.index;
                found = true;
            }
        if (!found) {
            error = "the plug-in has no control port \"" + parameterSymbol(p) + "\"";
            return false;
        }
    }
    return true;
}

Lv2Plugin::~Lv2Plugin()
{
    // The instance goes before the world, whose plug-in data it was made from, and it is
    // deactivated before it is freed.
    if (instance_ != nullptr) {
        if (active_)
            lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    if (world_ != nullptr)
        lilv_world_free(world_);
}

std::string Lv2Plugin::uri() const { return nodeText(lilv_plugin_get_uri(plugin_)); }

std::string Lv2Plugin::name() const
{
    LilvNode* node = lilv_plugin_get_name(plugin_);
    std::string text = nodeText(node);
    lilv_node_free(node);
    return text;
}

// Gives each URI a number that stays the same for this object's life. The first URI gets 1, since
// the name is added before the size is taken; 0 is never given out and so can mean "not mapped".
LV2_URID Lv2Plugin::map(const char* uri)
{
    auto it = uris_.find(uri);
    if (it != uris_.end())
        return it->second;
    names_.push_back(uri);
    const auto urid = static_cast<LV2_URID>(names_.size());
    uris_.emplace(uri, urid);
    return urid;
}

const char* Lv2Plugin::unmap(LV2_URID urid) const
{
    // Number 1 is names_[0]. Zero and numbers not yet given out yield null.
    return urid >= 1 && urid <= names_.size() ? names_[urid - 1].c_str() : nullptr;
}

// Makes the instance, connects every control, audio and event port and activates it. Call it
// before process() and the state methods. If instantiation fails, instance_ stays null and active_
// is not set.
void Lv2Plugin::activate(double sampleRate, uint32_t maxBlock)
{
    // Kept in members because the options below hold their addresses, which the plug-in may read
    // later.
    sampleRate_ = static_cast<float>(sampleRate);
    maxBlock_ = static_cast<int32_t>(maxBlock);
    const LV2_URID floatType = map(LV2_ATOM__Float);
    const LV2_URID intType = map(LV2_ATOM__Int);
    // The entry of zeros ends the list. Nominal and maximum block length are the same value here.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_PARAMETERS__sampleRate), sizeof(float), floatType, &sampleRate_},
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    schedule_ = {this, Lv2HostCallbacks::scheduleWork};
    featureStore_ = {
        {LV2_URID__map, &mapFeature_},
        {LV2_URID__unmap, &unmapFeature_},
        {LV2_OPTIONS__options, options_.data()},
        {LV2_WORKER__schedule, &schedule_},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
    };
    // The pointers are collected after featureStore_ has its final content, and a null closes the
    // list.
    features_.clear();
    for (const LV2_Feature& f : featureStore_)
        features_.push_back(&f);
    features_.push_back(nullptr);

    instance_ = lilv_plugin_instantiate(plugin_, sampleRate, features_.data());
    if (instance_ == nullptr)
        return;

    // Rounds the byte size up to whole 64-bit words: 65536 bytes make 8192 words, 65537 make 8193.
    // The word type gives the buffers the 8-byte alignment that atoms need.
    const size_t words = (eventBufferBytes_ + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    eventsIn_.assign(words, 0);
    eventsOut_.assign(words, 0);
    for (const Lv2PortInfo& p : ports_) {
        if (p.control) {
            lilv_instance_connect_port(instance_, p.index, &controls_[p.index]);
        } else if (p.audio) {
            audio_.emplace_back(maxBlock, 1.0f);
            lilv_instance_connect_port(instance_, p.index, audio_.back().data());
        } else if (p.atom) {
            // The event port numbers are remembered so that writeEventNextBlock() can refuse
            // events for another port.
            if (p.input)
                eventsInPort_ = p.index;
            else
                eventsOutPort_ = p.index;
            lilv_instance_connect_port(instance_, p.index, p.input ? eventsIn_.data() : eventsOut_.data());
        }
    }
    lilv_instance_activate(instance_);
    active_ = true;
}

// As a host restores a project: its control ports hold the values saved with the
// document (an LV2 host owns them, and the plug-in takes them as the host's settings).
bool Lv2Plugin::loadEngineDocument(const std::string& documentText)
{
    // Text that does not parse leaves the control ports as they are, but is still passed on to the
    // plug-in, whose answer is returned.
    auto parsed = std::make_unique<rotanova::EngineState>();
    if (rotanova::parseEngineDocument(documentText, *parsed))
        for (uint32_t i = 0; i < rotanova::kParameterCount; ++i)
            if (rotanova::isHostParameter(i))
                setParameter(i, rotanova::parameterValueOf(*parsed, i));
    return restoreEngineStateAlone(documentText);
}

// Restores the document without touching the control ports, which may then disagree with it. False
// means no instance, no state interface or a refusal by the plug-in.
bool Lv2Plugin::restoreEngineStateAlone(const std::string& documentText)
{
    if (instance_ == nullptr)
        return false;
    const auto* state
        = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    if (state == nullptr)
        return false;
    // The state's value is the document in base64. It stays on the stack for the whole restore
    // call, which reads it through retrieveEngine.
    Lv2HostCallbacks::EngineValue value{this, rotanova::base64Encode(documentText)};
    return state->restore(lilv_instance_get_handle(instance_), Lv2HostCallbacks::retrieveEngine, &value,
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data())
        == LV2_STATE_SUCCESS;
}

// Maps each preset's URI to its label, or to an empty string if it has none.
std::map<std::string, std::string> Lv2Plugin::presets() const
{
    std::map<std::string, std::string> result;
    if (plugin_ == nullptr)
        return result;
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world_, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // A preset's own data is only known to the world once its resource is loaded; the label
        // lookup below would otherwise miss labels kept in the preset's file.
        lilv_world_load_resource(world_, preset);
        LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
        result[lilv_node_as_uri(preset)]
            = labels != nullptr && lilv_nodes_size(labels) > 0 ? lilv_node_as_string(lilv_nodes_get_first(labels)) : "";
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return result;
}

// As an LV2 host applies a preset: lilv reads it from the bundle, sets the control
// ports it holds and restores its state through the plug-in's state interface.
bool Lv2Plugin::loadProgram(uint32_t index)
{
    if (instance_ == nullptr)
        return false;
    char suffix[16];
    // Presets are numbered from 1 with three digits: index 0 gives "#preset001" and index 11 gives
    // "#preset012".
    std::snprintf(suffix, sizeof suffix, "#preset%03u", index + 1);
    const std::string uri = this->uri() + suffix;
    LilvNode* preset = lilv_new_uri(world_, uri.c_str());
    lilv_world_load_resource(world_, preset);
    LilvState* state = lilv_state_new_from_world(world_, &mapFeature_, preset);
    lilv_node_free(preset);
    if (state == nullptr)
        return false;
    // lilv calls setPortValue for each port value in the preset, so those land in controls_, and
    // hands the rest to the plug-in's state interface.
    lilv_state_restore(state, instance_, Lv2HostCallbacks::setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

// The plug-in sees the value at its next run. An index without a port throws from at().
void Lv2Plugin::setParameter(uint32_t index, float value) { controls_[portOfParameter_.at(index)] = value; }

void Lv2Plugin::queueIncoming(const std::vector<MidiEventLine>& events)
{
    incomingMidi_.insert(incomingMidi_.end(), events.begin(), events.end());
}

// Takes a value from the UI. Output ports, ports of other kinds and numbers out of range are
// ignored, so a UI cannot overwrite what the plug-in reports.
void Lv2Plugin::writeControlPort(uint32_t port, float value)
{
    if (port < controls_.size() && port < ports_.size() && ports_[port].control && ports_[port].input)
        controls_[port] = value;
}

void Lv2Plugin::writeEventNextBlock(uint32_t port, const LV2_Atom* atom, uint32_t size)
{
    // The size is checked before the atom's header is read. With size 20, a header announcing 12
    // body bytes makes 8 + 12 = 20 and passes; one announcing 13 is refused, as copying it would
    // read past the buffer.
    if (port != eventsInPort_ || atom == nullptr || size < sizeof(LV2_Atom) || lv2_atom_total_size(atom) > size)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(atom);
    pendingEvents_.emplace_back(bytes, bytes + lv2_atom_total_size(atom));
}

const Lv2Plugin::BlockUrids& Lv2Plugin::blockUrids()
{
    // Mapped once, on the first block, and reused. A position of 0 marks them as not yet mapped,
    // which works because map() starts at 1.
    if (blockUrids_.position == 0) {
        blockUrids_ = {map(LV2_TIME__Position),    map(LV2_TIME__frame),          map(LV2_TIME__speed),
                       map(LV2_TIME__bar),         map(LV2_TIME__barBeat),        map(LV2_TIME__beatUnit),
                       map(LV2_TIME__beatsPerBar), map(LV2_TIME__beatsPerMinute), map(LV2_ATOM__Chunk),
                       map(LV2_MIDI__MidiEvent)};
        lv2_atom_forge_init(&blockUrids_.forge, &mapFeature_);
    }
    return blockUrids_;
}

// Runs one block of transport.frames frames, which must not exceed the maxBlock given to
// activate(), the size of the audio buffers. MIDI output is appended to events; other output atoms
// are kept for takeOutputAtoms().
void Lv2Plugin::process(const BlockTransport& transport, std::vector<MidiEventLine>& events)
{
    if (instance_ == nullptr)
        return;
    const BlockUrids& urid = blockUrids();

    // The transport, as a time:Position object at frame 0 of every block, with
    // the types LV2 hosts send (time:barBeat is a float).
    LV2_Atom_Forge forge = urid.forge;
    // Sets the forge back to the start of the buffer, so this block's events overwrite those of
    // the last one. Working on a copy leaves the cached forge as it was initialised.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(eventsIn_.data()), eventBufferBytes_);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    lv2_atom_forge_frame_time(&forge, 0);
    LV2_Atom_Forge_Frame position;
    lv2_atom_forge_object(&forge, &position, 0, urid.position);
    // Bars are counted in 4/4 from 0: beat 9.5 is bar 2, beat 1.5. Because floor rounds down, beat
    // -1 is bar -1, beat 3, so the beat within the bar is never negative.
    const double bar = std::floor(transport.beat / 4.0);
    lv2_atom_forge_key(&forge, urid.frame);
    lv2_atom_forge_long(&forge, transport.timelineFrame);
    lv2_atom_forge_key(&forge, urid.speed);
    lv2_atom_forge_float(&forge, transport.playing ? 1.0f : 0.0f);
    lv2_atom_forge_key(&forge, urid.bar);
    lv2_atom_forge_long(&forge, static_cast<int64_t>(bar));
    lv2_atom_forge_key(&forge, urid.barBeat);
    lv2_atom_forge_float(&forge, static_cast<float>(transport.beat - bar * 4.0));
    lv2_atom_forge_key(&forge, urid.beatUnit);
    lv2_atom_forge_int(&forge, 4);
    lv2_atom_forge_key(&forge, urid.beatsPerBar);
    lv2_atom_forge_float(&forge, 4.0f);
    lv2_atom_forge_key(&forge, urid.beatsPerMinute);
    lv2_atom_forge_float(&forge, static_cast<float>(transport.tempo));
    lv2_atom_forge_pop(&forge, &position);
    // An event that does not fit whole is left out, as hosts do (jalv without a word).
    eventsLeftOut_.clear();
    for (const std::vector<uint8_t>& atom : pendingEvents_) {
        const uint32_t size = static_cast<uint32_t>(atom.size());
        // An event takes 8 bytes for its time plus the atom padded to a multiple of 8: an atom of
        // 21 bytes needs 8 + 24 = 32. A smaller one after it may still fit.
        if (forge.offset + sizeof(LV2_Atom_Event::time) + lv2_atom_pad_size(size) > forge.size) {
            eventsLeftOut_.push_back(size);
            continue;
        }
        lv2_atom_forge_frame_time(&forge, 0);
        // The stored bytes already include the atom's header, so they are written as they are; the
        // forge adds the padding.
        lv2_atom_forge_write(&forge, atom.data(), size);
    }
    // Events left out are dropped too, not tried again in the next block.
    pendingEvents_.clear();
    // MIDI played in, as midi:MidiEvent atoms at their frames (after the ones at frame 0).
    for (const MidiEventLine& line : incomingMidi_) {
        const uint8_t bytes[3]
            = {static_cast<uint8_t>(line.status), static_cast<uint8_t>(line.data1), static_cast<uint8_t>(line.data2)};
        // Program change (0xC0 to 0xCF) and channel pressure (0xD0 to 0xDF) have one data byte:
        // 0xD2 & 0xE0 is 0xC0, so 2 bytes. For a note on, 0x90 & 0xE0 is 0x80, so 3.
        const uint32_t size = (line.status & 0xE0) == 0xC0 ? 2 : 3;
        // Here the atom's header is not in size yet and is added: a 3-byte message needs 8 + 16 =
        // 24 bytes, as 11 is padded to 16.
        if (forge.offset + sizeof(LV2_Atom_Event::time) + lv2_atom_pad_size(sizeof(LV2_Atom) + size) > forge.size) {
            eventsLeftOut_.push_back(sizeof(LV2_Atom) + size);
            continue;
        }
        // Events in a sequence must be in time order and are not sorted here, so callers have to
        // queue them by ascending frame.
        lv2_atom_forge_frame_time(&forge, line.frame);
        lv2_atom_forge_atom(&forge, size, urid.midiEvent);
        lv2_atom_forge_write(&forge, bytes, size);
    }
    incomingMidi_.clear();
    lv2_atom_forge_pop(&forge, &sequence);

    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(eventsOut_.data());
    // An LV2 host offers an output buffer as a chunk whose size is the room behind the header. The
    // plug-in overwrites both fields with its sequence, so they are set again before every run.
    out->atom.type = urid.chunk;
    out->atom.size = eventBufferBytes_ - sizeof(LV2_Atom);

    // A channel the plug-in does not write stays at 1 and cannot pass for silence.
    for (auto& channel : audio_)
        std::fill(channel.begin(), channel.end(), 1.0f);
    lilv_instance_run(instance_, transport.frames);
    // Work runs after the block on the same thread, so its effects are in place when process()
    // returns, and a test needs no waiting.
    runWorker();

    LV2_ATOM_SEQUENCE_FOREACH(out, event)
    {
        if (event->body.type != urid.midiEvent) {
            // Copied with its header, because the output buffer is reused in the next block.
            const auto* atom = reinterpret_cast<const uint8_t*>(&event->body);
            outputAtoms_.emplace_back(atom, atom + lv2_atom_total_size(&event->body));
            continue;
        }
        // An empty event has no status byte to read.
        if (event->body.size < 1)
            continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(event + 1);
        MidiEventLine line;
        line.frame = event->time.frames;
        line.status = bytes[0];
        // Data bytes the message lacks become 0, and bytes after the third are not kept.
        line.data1 = event->body.size > 1 ? bytes[1] : 0;
        line.data2 = event->body.size > 2 ? bytes[2] : 0;
        events.push_back(line);
    }
}

// Returns the atoms gathered since the last call and leaves the list empty, so none is delivered
// twice.
std::vector<std::vector<uint8_t>> Lv2Plugin::takeOutputAtoms()
{
    std::vector<std::vector<uint8_t>> atoms;
    atoms.swap(outputAtoms_);
    return atoms;
}

void Lv2Plugin::runWorker()
{
    const auto* worker
        = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    std::vector<std::vector<uint8_t>> work;
    // The queue is swapped out first: work that schedules more work adds to the emptied queue, not
    // to the list being walked, and that work waits for the next block.
    work.swap(workQueue_);
    for (const auto& item : work)
        if (worker != nullptr && worker->work != nullptr)
            worker->work(lilv_instance_get_handle(instance_), Lv2HostCallbacks::respond, nullptr,
                         static_cast<uint32_t>(item.size()), item.data());
    // Called after each block, even when no work was queued.
    if (worker != nullptr && worker->end_run != nullptr)
        worker->end_run(lilv_instance_get_handle(instance_));
}

// Reads the size from the bundle's data, so it needs no instance and can be asked before
// activate() sizes the buffers. It is 0 if the port declares none or the value is not an integer.
uint32_t Lv2Plugin::declaredEventBufferMinimum(bool input) const
{
    LilvNode* minimumSize = lilv_new_uri(world_, LV2_RESIZE_PORT__minimumSize);
    uint32_t declared = 0;
    for (const Lv2PortInfo& info : ports_) {
        if (!info.atom || info.input != input)
            continue;
        LilvNodes* values
            = lilv_port_get_value(plugin_, lilv_plugin_get_port_by_index(plugin_, info.index), minimumSize);
        if (values != nullptr && lilv_nodes_size(values) > 0 && lilv_node_is_int(lilv_nodes_get_first(values)))
            declared = static_cast<uint32_t>(lilv_node_as_int(lilv_nodes_get_first(values)));
        lilv_nodes_free(values);
    }
    lilv_node_free(minimumSize);
    return declared;
}

// Reads what the plug-in last wrote to the port; before the first block that is the starting value
// from load().
float Lv2Plugin::outputParameter(uint32_t index) const { return controls_[portOfParameter_.at(index)]; }

// Returns the whole project as text that loadState() takes back: control values through portValue,
// and the states the plug-in saves itself. Empty if there is no instance or no state could be
// made.
std::string Lv2Plugin::saveState()
{
    if (instance_ == nullptr)
        return {};
    LilvState* state = lilv_state_new_from_instance(plugin_, instance_, &mapFeature_, nullptr, nullptr, nullptr,
                                                    nullptr, Lv2HostCallbacks::portValue, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    if (state == nullptr)
        return {};
    char* text
        = lilv_state_to_string(world_, &mapFeature_, &unmapFeature_, state, "urn:rotanova:test:project", nullptr);
    // The text is allocated by lilv, so it is copied and then released with lilv_free.
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

// Asks the plug-in's state interface directly, without lilv or port values, and returns each
// state's text under its key's URI.
std::map<std::string, std::string> Lv2Plugin::savedStates()
{
    struct Saved {
        Lv2Plugin* plugin;
        std::map<std::string, std::string> values;
    } saved{this, {}};
    const auto* state = instance_ != nullptr
        ? static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface))
        : nullptr;
    if (state == nullptr)
        return {};
    // A C callback cannot capture, so the lambda reaches the map through the handle.
    const LV2_State_Store_Function store
        = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
              auto* into = static_cast<Saved*>(handle);
              std::string text(static_cast<const char*>(value), size);
              // The stored size may count a closing zero: "abc" saved with 4 bytes becomes "abc"
              // again, so values can be compared with the text that was sent.
              while (!text.empty() && text.back() == '\0')
                  text.pop_back();
              const char* uri = into->plugin->unmap(key);
              into->values[uri != nullptr ? uri : ""] = text;
              return LV2_STATE_SUCCESS;
          };
    state->save(lilv_instance_get_handle(instance_), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                features_.data());
    return saved.values;
}

// Takes text from saveState() and sets both the control ports and the plug-in's own state. True
// means the text could be read as a state; the plug-in's own answer to the restore is not
// reported.
bool Lv2Plugin::loadState(const std::string& blob)
{
    if (instance_ == nullptr)
        return false;
    LilvState* state = lilv_state_new_from_string(world_, &mapFeature_, blob.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore(state, instance_, Lv2HostCallbacks::setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

} // namespace rotanova::hosts
