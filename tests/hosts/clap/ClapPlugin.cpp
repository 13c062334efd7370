/*
 * Loads a CLAP module and drives one plug-in in it as a host does, turning CLAP's C callbacks and
 * event lists into C++ values. A ClapPlugin shares ownership of its ClapModule, which keeps the
 * library loaded while the instance lives. The host record and the output lists point back at the
 * ClapPlugin, so callbacks store timers, MIDI and output values directly in its members. Parameter
 * changes and MIDI are queued between blocks, handed over by the next process() and then cleared;
 * activate() prepares the plug-in for those blocks.
 */
#include "ClapPlugin.hpp"

#include "DpfStateBlob.hpp"
#include "ParameterNames.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifndef ROTANOVA_CLAP_MODULE
// Used when the build defines no path: a bare file name, looked up as the loader sees fit.
#define ROTANOVA_CLAP_MODULE "Rotanova.clap"
#endif

namespace rotanova::hosts {

std::string clapModulePath()
{
    const char* value = std::getenv("ROTANOVA_CLAP_MODULE");
    // The environment variable goes before the built-in path; one that is set but empty counts as
    // unset.
    return value != nullptr && value[0] != '\0' ? value : ROTANOVA_CLAP_MODULE;
}

// ---- ClapModule --------------------------------------------------------------------------------

std::shared_ptr<ClapModule> ClapModule::open(const std::string& path, std::string& error)
{
    std::shared_ptr<ClapModule> module(new ClapModule());
    if (!module->library_.open(path, error))
        return nullptr;
    module->entry_ = static_cast<const clap_plugin_entry_t*>(module->library_.symbol("clap_entry"));
    if (module->entry_ == nullptr) {
        error = path + " exports no clap_entry";
        return nullptr;
    }
    // Checked before any function of the entry is called, since the rest of the record can only be
    // relied on when the versions match.
    if (!clap_version_is_compatible(module->entry_->clap_version)) {
        error = "clap_entry has an incompatible CLAP version";
        return nullptr;
    }
    // Kept in the module because the destructor must pair deinit with a successful init. On a
    // failure here or earlier the flag is false, and dropping the module calls no deinit.
    module->initialised_ = module->entry_->init(path.c_str());
    if (!module->initialised_) {
        error = "clap_entry.init returned false";
        return nullptr;
    }
    module->factory_ = static_cast<const clap_plugin_factory_t*>(module->entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (module->factory_ == nullptr) {
        error = "the module offers no plug-in factory";
        return nullptr;
    }
    return module;
}

ClapModule::~ClapModule()
{
    // Members are destroyed after this body, so the library object still exists while deinit runs.
    if (initialised_)
        entry_->deinit();
}

namespace {
// Constructing a std::string from null is undefined, so optional C strings pass through here and a
// missing one becomes empty.
std::string text(const char* value) { return value != nullptr ? value : ""; }

ClapDescriptor describe(const clap_plugin_descriptor_t* d)
{
    ClapDescriptor c;
    c.id = text(d->id);
    c.name = text(d->name);
    c.vendor = text(d->vendor);
    c.url = text(d->url);
    c.version = text(d->version);
    c.description = text(d->description);
    // The feature list is an array of C strings ended by a null pointer; a null array gives no
    // features.
    for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f)
        c.features.push_back(*f);
    return c;
}
} // namespace

namespace {

// Collects what the preset providers report during one ClapModule::presets() call. The callbacks
// reach it through the context pointers of the indexer and the receiver.
struct PresetIndexing {
    std::vector<std::string> locations;
    std::vector<ClapPresetEntry> presets;
    std::string errors;
};

// The two overloads exist because the indexer and the receiver keep their context pointer in
// differently named fields; both lead to the same collection.
PresetIndexing& indexingOf(const clap_preset_discovery_indexer_t* indexer)
{
    return *static_cast<PresetIndexing*>(indexer->indexer_data);
}

PresetIndexing& indexingOf(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    return *static_cast<PresetIndexing*>(receiver->receiver_data);
}

// Metadata callbacks carry no preset of their own: they belong to the one begun last. Before the
// first begin_preset there is none, so the mistake is recorded and null tells the caller to drop
// the value. The pointer holds only until the next preset is added, which may move the vector.
ClapPresetEntry* currentPreset(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    PresetIndexing& indexing = indexingOf(receiver);
    if (indexing.presets.empty()) {
        indexing.errors += "metadata before begin_preset; ";
        return nullptr;
    }
    return &indexing.presets.back();
}

// A template whose context pointer is null; presets() copies it and fills that in. The callbacks
// stand in the order of the CLAP struct's fields, so moving one changes its meaning. Those with an
// empty body accept metadata that the tests do not look at.
const clap_preset_discovery_metadata_receiver_t presetReceiver = {
    nullptr,
    [](const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
        indexingOf(r).errors += std::string(message != nullptr ? message : "?") + "; ";
    },
    [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
        // Starts the entry with its name and key; plug-in ids, flags, creators and features start
        // empty or zero and are filled by the callbacks that follow.
        indexingOf(r).presets.push_back({name != nullptr ? name : "", key != nullptr ? key : "", {}, 0, {}, {}});
        return true;
    },
    [](const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
        // ABI and id are joined with a colon, as in "clap:sound.halvorn.rotanova".
        if (ClapPresetEntry* p = currentPreset(r))
            p->pluginIds.push_back(std::string(id->abi) + ":" + id->id);
    },
    [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
    [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) {
        if (ClapPresetEntry* p = currentPreset(r))
            p->flags = flags;
    },
    [](const clap_preset_discovery_metadata_receiver_t* r, const char* creator) {
        if (ClapPresetEntry* p = currentPreset(r))
            p->creators.push_back(creator);
    },
    [](const clap_preset_discovery_metadata_receiver_t*, const char*) {},
    [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp_t, clap_timestamp_t) {},
    [](const clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
        if (ClapPresetEntry* p = currentPreset(r))
            p->features.push_back(feature);
    },
    [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {},
};

} // namespace

// Runs each provider against an indexer and a receiver that live on this stack frame, then returns
// what they collected. A missing factory or a provider that cannot be made gives an empty list
// with a message; later problems leave a message beside the presets found.
std::vector<ClapPresetEntry> ClapModule::presets(std::vector<std::string>& locations, std::string& error) const
{
    const auto* factory
        = static_cast<const clap_preset_discovery_factory_t*>(entry_->get_factory(kClapPresetDiscoveryFactoryId));
    if (factory == nullptr) {
        error = "the module has no preset discovery factory";
        return {};
    }
    PresetIndexing indexing;
    // Declarations are accepted without a check, but only locations are recorded. The record must
    // outlive the providers, which are handed its address.
    clap_preset_discovery_indexer_t indexer = {
        CLAP_VERSION,
        "Rotanova test host",
        "",
        "",
        "",
        &indexing,
        [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; },
        [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* location) {
            // One string per location, name|kind|location, so a test can compare all three at
            // once: "Rotanova|1|(null)" is kind 1 with a null location.
            indexingOf(i).locations.push_back(std::string(location->name) + "|" + std::to_string(location->kind) + "|"
                                              + (location->location != nullptr ? location->location : "(null)"));
            return true;
        },
        [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) { return true; },
        [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; }};
    for (uint32_t i = 0, n = factory->count(factory); i < n; ++i) {
        const clap_preset_discovery_provider_descriptor_t* descriptor = factory->get_descriptor(factory, i);
        // A null descriptor gives a null provider, so both failures end in the same message below.
        const clap_preset_discovery_provider_t* provider
            = descriptor != nullptr ? factory->create(factory, &indexer, descriptor->id) : nullptr;
        if (provider == nullptr || !provider->init(provider)) {
            error = "a preset provider could not be made";
            return {};
        }
        clap_preset_discovery_metadata_receiver_t receiver = presetReceiver;
        receiver.receiver_data = &indexing;
        // Presets inside the plug-in have no path, hence the null location.
        if (!provider->get_metadata(provider, kClapPresetLocationPlugin, nullptr, &receiver))
            error = "the provider read no metadata from the plug-in location";
        provider->destroy(provider);
    }
    locations = indexing.locations;
    // Appended, so a message from the loop above is kept in front of the callbacks' own.
    if (!indexing.errors.empty())
        error += indexing.errors;
    return indexing.presets;
}

std::vector<ClapDescriptor> ClapModule::descriptors() const
{
    std::vector<ClapDescriptor> result;
    for (uint32_t i = 0, n = factory_->get_plugin_count(factory_); i < n; ++i) {
        // Null descriptors are skipped, so the result can be shorter than the count the factory
        // gives.
        if (const clap_plugin_descriptor_t* d = factory_->get_plugin_descriptor(factory_, i))
            result.push_back(describe(d));
    }
    return result;
}

// ---- host callbacks and event lists --------------------------------------------------------------

struct ClapHostCallbacks {
    // The ClapPlugin constructor stores its own address in host_data, which is what makes this
    // cast valid.
    static ClapPlugin& pluginOf(const clap_host_t* host) { return *static_cast<ClapPlugin*>(host->host_data); }

    static void CLAP_ABI resizeHintsChanged(const clap_host_t*) { }
    static bool CLAP_ABI requestResize(const clap_host_t* host, uint32_t width, uint32_t height)
    {
        ClapPlugin& plugin = pluginOf(host);
        // Without a handler the request is refused; with one, its answer is returned to the
        // plug-in during the call.
        return plugin.decideResize_ && plugin.decideResize_(width, height);
    }
    static bool CLAP_ABI requestShowOrHide(const clap_host_t*) { return true; }
    static void CLAP_ABI closed(const clap_host_t*, bool) { }
    static constexpr clap_host_gui_t gui{resizeHintsChanged, requestResize, requestShowOrHide, requestShowOrHide,
                                         closed};

    static bool CLAP_ABI registerTimer(const clap_host_t* host, uint32_t, clap_id* id)
    {
        ClapPlugin& plugin = pluginOf(host);
        *id = plugin.nextTimer_++;
        // Ids come from a counter that only goes up, so removing a timer does not free its id for
        // the next one. The requested period is not kept: whoever runs the host loop decides when
        // the timers fire.
        plugin.timers_.push_back(*id);
        return true;
    }
    static bool CLAP_ABI unregisterTimer(const clap_host_t* host, clap_id id)
    {
        auto& timers = pluginOf(host).timers_;
        const auto found = std::find(timers.begin(), timers.end(), id);
        // An id that is not registered, for instance one removed before, is answered with false
        // and changes nothing.
        if (found == timers.end())
            return false;
        timers.erase(found);
        return true;
    }
    static constexpr clap_host_timer_support_t timerSupport{registerTimer, unregisterTimer};

    // Offers the gui and timer extensions. Null for another id is CLAP's way of saying that the
    // host does not support it.
    static const void* CLAP_ABI getExtension(const clap_host_t*, const char* id)
    {
        if (std::strcmp(id, CLAP_EXT_GUI) == 0)
            return &gui;
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &timerSupport;
        return nullptr;
    }
    static void CLAP_ABI request(const clap_host_t*) { }
    // Leaves only a mark, because on_main_thread has to be called from the host loop and not from
    // inside the plug-in's own call.
    static void CLAP_ABI requestCallback(const clap_host_t* host) { pluginOf(host).callbackRequested_ = true; }

    // The list handed to the plug-in together with the pointers behind it. Its ctx points at the
    // object itself, so it must stay where it is after setup, and the events it points to must
    // outlive the call.
    struct InputEvents {
        clap_input_events_t list;
        std::vector<const clap_event_header_t*> events;
    };
    static uint32_t CLAP_ABI inputSize(const clap_input_events_t* list)
    {
        return static_cast<uint32_t>(static_cast<InputEvents*>(list->ctx)->events.size());
    }
    static const clap_event_header_t* CLAP_ABI inputGet(const clap_input_events_t* list, uint32_t index)
    {
        auto* in = static_cast<InputEvents*>(list->ctx);
        return index < in->events.size() ? in->events[index] : nullptr;
    }

    // Turns what the plug-in sends into the two stores of ClapPlugin: MIDI for the current block
    // and the latest value of each parameter. Events of other types are dropped, and the plug-in
    // still gets true for them.
    static bool CLAP_ABI outputPush(const clap_output_events_t* list, const clap_event_header_t* event)
    {
        auto* plugin = static_cast<ClapPlugin*>(list->ctx);
        // Type numbers have a meaning only within their event space, so an event from another
        // space must not be compared with the core types below.
        if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
            return true;
        // The size is checked before the cast, as the copy reads a whole MIDI event.
        if (event->type == CLAP_EVENT_MIDI && event->size >= sizeof(clap_event_midi_t)) {
            plugin->outputMidi_.push_back(*reinterpret_cast<const clap_event_midi_t*>(event));
        } else if (event->type == CLAP_EVENT_NOTE_ON || event->type == CLAP_EVENT_NOTE_OFF) {
            const auto* note = reinterpret_cast<const clap_event_note_t*>(event);
            clap_event_midi_t midi{};
            // Copied for its time, which process() later reads as the frame of the event.
            midi.header = note->header;
            // CLAP velocities run from 0 to 1 and MIDI ones from 0 to 127: 0.5 gives 63.5, rounded
            // to 64.
            const int velocity = static_cast<int>(std::lround(note->velocity * 127.0));
            // The high half of the status byte says on or off and the low half the channel:
            // channel 2 gives 0x92 for a note on and 0x82 for a note off.
            midi.data[0]
                = static_cast<uint8_t>((event->type == CLAP_EVENT_NOTE_ON ? 0x90 : 0x80) | (note->channel & 0x0F));
            midi.data[1] = static_cast<uint8_t>(note->key);
            midi.data[2] = static_cast<uint8_t>(velocity);
            plugin->outputMidi_.push_back(midi);
        } else if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof(clap_event_param_value_t)) {
            const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
            // A later value replaces an earlier one, so outputParameter() sees the last one sent,
            // whatever its frame.
            plugin->outputValues_[value->param_id] = static_cast<float>(value->value);
        }
        return true;
    }

    struct Stream {
        std::string bytes;
        size_t position = 0;
    };
    static int64_t CLAP_ABI write(const clap_ostream_t* stream, const void* buffer, uint64_t size)
    {
        // Takes the whole buffer in one go, so the plug-in never sees a partial write.
        static_cast<Stream*>(stream->ctx)->bytes.append(static_cast<const char*>(buffer), size);
        return static_cast<int64_t>(size);
    }
    static int64_t CLAP_ABI read(const clap_istream_t* stream, void* buffer, uint64_t size)
    {
        auto* s = static_cast<Stream*>(stream->ctx);
        // Cut to what is left: with 10 bytes and position 8, a request for 4 returns 2 and the
        // next one 0, which marks the end of the stream.
        const size_t count = std::min<size_t>(size, s->bytes.size() - s->position);
        std::memcpy(buffer, s->bytes.data() + s->position, count);
        s->position += count;
        return static_cast<int64_t>(count);
    }
};

// ---- ClapPlugin --------------------------------------------------------------------------------

ClapPlugin::ClapPlugin(std::shared_ptr<ClapModule> module)
    : module_(std::move(module))
{
    host_.clap_version = CLAP_VERSION;
    // The callbacks find their way back through this address, so the object must not move;
    // create() therefore makes it on the heap and hands out a unique_ptr.
    host_.host_data = this;
    host_.name = "Rotanova test host";
    host_.vendor = "Halvorn Sound";
    host_.url = "";
    host_.version = "1";
    host_.get_extension = ClapHostCallbacks::getExtension;
    // Restart and process requests do nothing here, as the test itself decides when a block runs.
    host_.request_restart = ClapHostCallbacks::request;
    host_.request_process = ClapHostCallbacks::request;
    host_.request_callback = ClapHostCallbacks::requestCallback;
}

// Creates the first plug-in the factory lists and initializes it. On each failure the error is set
// and null returned, with nothing left behind for the caller to release.
std::unique_ptr<ClapPlugin> ClapPlugin::create(std::shared_ptr<ClapModule> module, std::string& error)
{
    const std::vector<ClapDescriptor> descriptors = module->descriptors();
    if (descriptors.empty()) {
        error = "the factory lists no plug-in";
        return nullptr;
    }
    std::unique_ptr<ClapPlugin> plugin(new ClapPlugin(module));
    const clap_plugin_factory_t* factory = module->factory();
    // The plug-in receives the address of host_, a member of the heap object, which stays valid
    // until the destructor has destroyed the plug-in.
    plugin->plugin_ = factory->create_plugin(factory, &plugin->host_, descriptors[0].id.c_str());
    if (plugin->plugin_ == nullptr) {
        error = "the factory did not create " + descriptors[0].id;
        return nullptr;
    }
    if (!plugin->plugin_->init(plugin->plugin_)) {
        error = "the plug-in did not initialize";
        plugin->plugin_->destroy(plugin->plugin_);
        // Cleared because the destructor runs on the return below and would otherwise destroy the
        // plug-in a second time.
        plugin->plugin_ = nullptr;
        return nullptr;
    }
    // Output parameters normally arrive as events from a block or a flush. Reading them once here
    // gives outputParameter() a value before the first of those.
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        if (!isOutputParameter(i))
            continue;
        double value = 0;
        if (auto* params = plugin->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS))
            if (params->get_value(plugin->plugin_, i, &value))
                plugin->outputValues_[i] = static_cast<float>(value);
    }
    return plugin;
}

// Undoes the start-up in reverse: stop processing, deactivate, destroy. The flags skip a stage
// that was never reached, since CLAP does not allow stopping or deactivating what was not started.
ClapPlugin::~ClapPlugin()
{
    if (plugin_ == nullptr)
        return;
    if (processing_)
        plugin_->stop_processing(plugin_);
    if (active_)
        plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

bool ClapPlugin::takeCallbackRequest()
{
    const bool requested = callbackRequested_;
    // Cleared before the caller acts on it, so a request the plug-in makes during on_main_thread
    // is kept for the next pass of the loop.
    callbackRequested_ = false;
    return requested;
}

ClapDescriptor ClapPlugin::descriptor() const
{
    return plugin_->desc != nullptr ? describe(plugin_->desc) : ClapDescriptor{};
}

std::vector<ClapParameterInfo> ClapPlugin::parameters() const
{
    std::vector<ClapParameterInfo> result;
    const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (params == nullptr)
        return result;
    for (uint32_t i = 0, n = params->count(plugin_); i < n; ++i) {
        clap_param_info_t info{};
        if (!params->get_info(plugin_, i, &info))
            continue;
        result.push_back({info.id, info.name, info.min_value, info.max_value, info.default_value, info.flags});
    }
    return result;
}

std::vector<uint32_t> ClapPlugin::audioPorts(bool input) const
{
    std::vector<uint32_t> result;
    const auto* ports = extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    // A plug-in without the extension counts as having no ports and gives an empty list.
    for (uint32_t i = 0, n = ports != nullptr ? ports->count(plugin_, input) : 0; i < n; ++i) {
        clap_audio_port_info_t info{};
        if (ports->get(plugin_, i, input, &info))
            result.push_back(info.channel_count);
    }
    return result;
}

uint32_t ClapPlugin::notePorts(bool input) const
{
    const auto* ports = extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    return ports != nullptr ? ports->count(plugin_, input) : 0;
}

void ClapPlugin::activate(double sampleRate, uint32_t maxBlock)
{
    // Blocks may be from 1 to maxBlock frames long.
    active_ = plugin_->activate(plugin_, sampleRate, 1, maxBlock);
    // Processing starts only after a successful activation. Both results are kept because the
    // destructor undoes just the steps that worked.
    processing_ = active_ && plugin_->start_processing(plugin_);
    left_.assign(maxBlock, 0.0f);
    right_.assign(maxBlock, 0.0f);
}

bool ClapPlugin::loadEngineDocument(const std::string& documentText)
{
    // The plug-in loads whole state blobs, so the document is wrapped in one first.
    return loadState(engineDocumentBlob(documentText));
}

namespace {

// Builds a change for frame 0 of a block. The -1 in note, port, channel and key is CLAP's
// wildcard: the value is for the parameter as a whole and not for a single voice.
clap_event_param_value_t parameterEvent(uint32_t index, float value)
{
    clap_event_param_value_t event{};
    event.header.size = sizeof event;
    event.header.time = 0;
    event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    event.header.type = CLAP_EVENT_PARAM_VALUE;
    event.param_id = index;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

} // namespace

// Nothing reaches the plug-in until the next process(); several changes are kept and sent in the
// order of the calls.
void ClapPlugin::setParameter(uint32_t index, float value) { pendingChanges_.push_back(parameterEvent(index, value)); }

void ClapPlugin::queueIncoming(const std::vector<MidiEventLine>& events)
{
    for (const MidiEventLine& line : events) {
        clap_event_midi_t midi{};
        midi.header.size = sizeof(clap_event_midi_t);
        // The frame counts from the start of the next block, not from the start of the song.
        midi.header.time = static_cast<uint32_t>(line.frame);
        midi.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        midi.header.type = CLAP_EVENT_MIDI;
        midi.port_index = 0;
        midi.data[0] = static_cast<uint8_t>(line.status);
        midi.data[1] = static_cast<uint8_t>(line.data1);
        midi.data[2] = static_cast<uint8_t>(line.data2);
        incomingMidi_.push_back(midi);
    }
}

// Hosts hand parameter changes over with params.flush while they do not process.
void ClapPlugin::setParameterWhileStopped(uint32_t index, float value)
{
    const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (params == nullptr)
        return;
    // The list stores only a pointer to this event's header, so the event has to live until flush
    // has returned. Changes queued by setParameter() are not part of it and keep waiting for a
    // block.
    const clap_event_param_value_t event = parameterEvent(index, value);
    ClapHostCallbacks::InputEvents in;
    in.list.ctx = &in;
    in.list.size = ClapHostCallbacks::inputSize;
    in.list.get = ClapHostCallbacks::inputGet;
    in.events.push_back(&event.header);
    clap_output_events_t out{};
    out.ctx = this;
    // Output goes the same way as in a block, so parameter values sent during the flush update
    // outputParameter() too.
    out.try_push = ClapHostCallbacks::outputPush;
    params->flush(plugin_, &in.list, &out);
}

void ClapPlugin::process(const BlockTransport& transport, std::vector<MidiEventLine>& events)
{
    if (left_.size() < transport.frames) {
        left_.resize(transport.frames);
        right_.resize(transport.frames);
    }
    // Taken after the resize above, which may move the samples.
    float* channels[2] = {left_.data(), right_.data()};
    clap_audio_buffer_t output{};
    output.data32 = channels;
    output.channel_count = 2;

    clap_event_transport_t clock{};
    clock.header.size = sizeof clock;
    clock.header.type = CLAP_EVENT_TRANSPORT;
    // The flags tell the plug-in which of the fields below are filled in.
    clock.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
        | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    if (transport.playing)
        clock.flags |= CLAP_TRANSPORT_IS_PLAYING;
    // Positions in CLAP's fixed point (2^-31 beat), rounded down: a position
    // rounded up lies up to 1e-5 frames late at 48 kHz, more than the engine's
    // margin of 1e-6 frames, and a note due exactly on a frame would come one
    // frame early. Hosts that round to nearest see that one-frame shift.
    clock.song_pos_beats
        = static_cast<clap_beattime>(std::floor(transport.beat * static_cast<double>(CLAP_BEATTIME_FACTOR)));
    // Beats become seconds through the tempo, which must not be zero: beat 4 at 120 beats per
    // minute is 2 seconds.
    clock.song_pos_seconds = std::llround(transport.beat * 60.0 / transport.tempo * CLAP_SECTIME_FACTOR);
    clock.tempo = transport.tempo;
    // Counts bars of four beats from 0: beat 9.5 lies in bar 2, which starts at beat 8. Floor
    // keeps this right before the start, where beat -1 lies in bar -1, starting at beat -4.
    clock.bar_number = static_cast<int32_t>(std::floor(transport.beat / 4.0));
    clock.bar_start = std::llround(clock.bar_number * 4.0 * static_cast<double>(CLAP_BEATTIME_FACTOR));
    clock.tsig_num = 4;
    clock.tsig_denom = 4;

    ClapHostCallbacks::InputEvents in;
    in.list.ctx = &in;
    in.list.size = ClapHostCallbacks::inputSize;
    in.list.get = ClapHostCallbacks::inputGet;
    // CLAP wants the list in order of time. The changes all sit at frame 0 and so go first; the
    // MIDI after them keeps the order in which it was queued, which has to be by frame. The
    // pointers lead into both vectors, so neither may change before the block is done.
    for (const clap_event_param_value_t& change : pendingChanges_)
        in.events.push_back(&change.header);
    for (const clap_event_midi_t& midi : incomingMidi_)
        in.events.push_back(&midi.header);

    clap_output_events_t out{};
    out.ctx = this;
    out.try_push = ClapHostCallbacks::outputPush;
    // Drops what earlier blocks or a flush left, so the events reported below are this block's
    // own.
    outputMidi_.clear();

    clap_process_t data{};
    data.steady_time = transport.timelineFrame;
    data.frames_count = transport.frames;
    data.transport = &clock;
    data.audio_outputs = &output;
    data.audio_outputs_count = 1;
    data.in_events = &in.list;
    data.out_events = &out;
    plugin_->process(plugin_, &data);
    // Cleared only now, since the input list pointed into both vectors during the call. Each
    // change and each MIDI event is thus delivered once.
    pendingChanges_.clear();
    incomingMidi_.clear();

    // Added to the end of the caller's list without clearing it. The frames count from the start
    // of this block, so a caller joining blocks has to add the offset.
    for (const clap_event_midi_t& m : outputMidi_)
        events.push_back({static_cast<int64_t>(m.header.time), m.data[0], m.data[1], m.data[2]});
}

float ClapPlugin::outputParameter(uint32_t index) const
{
    auto it = outputValues_.find(index);
    // A parameter with no value yet gives NaN, which equals no number and so fails an equality
    // check instead of passing as 0.
    return it != outputValues_.end() ? it->second : std::nanf("");
}

std::string ClapPlugin::saveState()
{
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    ClapHostCallbacks::Stream stream;
    clap_ostream_t out{&stream, ClapHostCallbacks::write};
    // A missing extension and a failed save both give an empty string, even if the plug-in had
    // already written some bytes.
    if (state == nullptr || !state->save(plugin_, &out))
        return {};
    return stream.bytes;
}

bool ClapPlugin::loadProgram(uint32_t index)
{
    // Programs are presets inside the plug-in, with the decimal index as the key: index 3 loads
    // key "3".
    return loadPreset(kClapPresetLocationPlugin, nullptr, std::to_string(index).c_str());
}

bool ClapPlugin::loadPreset(uint32_t locationKind, const char* location, const char* loadKey)
{
    const auto* load = extension<clap_plugin_preset_load_t>(kClapExtPresetLoad);
    // False both when the plug-in cannot load presets and when it refuses this one.
    return load != nullptr && load->from_location(plugin_, locationKind, location, loadKey);
}

bool ClapPlugin::loadState(const std::string& blob)
{
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    // The plug-in reads from this copy, starting at position 0, in pieces of whatever size it asks
    // for.
    ClapHostCallbacks::Stream stream;
    stream.bytes = blob;
    clap_istream_t in{&stream, ClapHostCallbacks::read};
    return state != nullptr && state->load(plugin_, &in);
}

} // namespace rotanova::hosts
