/*
 * Loads a VST3 module and drives one plug-in from it the way a host does. Opening the module
 * yields the factory and its class list; building an instance then creates the component, the edit
 * controller and the audio processor, and maps the plug-in's parameter indices to VST3 ids. After
 * activation, note events and parameter values collect in input queues, and the next block hands
 * them over and reads back audio, events and output parameters. Normalised values are converted by
 * the controller, so it must exist before any parameter is set. Destructors undo each stage,
 * including after a build that stopped halfway.
 */
#include "Vst3Plugin.hpp"

#include "DpfStateBlob.hpp"
#include "ParameterNames.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifndef ROTANOVA_VST3_BUNDLE
// Used when the build defines no path of its own; the environment variable of the same name is
// read at run time and takes precedence over either.
#define ROTANOVA_VST3_BUNDLE "Rotanova.vst3"
#endif

namespace rotanova::hosts {

namespace {

// The fixed-size character fields of the factory's structs may be filled to the last byte with no
// terminator, so the length is bounded by the capacity instead of being searched for freely.
std::string fixedText(const char* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

#ifdef _WIN32
using EntryFunction = bool (*)();
// The entry point takes no argument on Windows and one pointer elsewhere, which is why the
// function type changes together with the names.
const char* const kEntryName = "InitDll";
const char* const kExitName = "ExitDll";
#else
using EntryFunction = bool (*)(void*);
const char* const kEntryName = "ModuleEntry";
const char* const kExitName = "ModuleExit";
#endif
using ExitFunction = bool (*)();
using FactoryFunction = void* (*)();

} // namespace

std::string vst3BundlePath()
{
    // A variable that is set but empty counts as unset and gives the built-in path.
    const char* value = std::getenv("ROTANOVA_VST3_BUNDLE");
    return value != nullptr && value[0] != '\0' ? value : ROTANOVA_VST3_BUNDLE;
}

// ---- Vst3Module --------------------------------------------------------------------------------

std::shared_ptr<Vst3Module> Vst3Module::open(const std::string& bundlePath, std::string& error)
{
    // The module object exists before anything is loaded, so every early return below runs its
    // destructor, which undoes just the steps already taken. The constructor is private, which
    // rules out make_shared.
    std::shared_ptr<Vst3Module> module(new Vst3Module());
    const std::string path = vst3ModulePath(bundlePath);
    if (!module->library_.open(path, error))
        return nullptr;

    auto entry = reinterpret_cast<EntryFunction>(module->library_.symbol(kEntryName));
    auto getFactory = reinterpret_cast<FactoryFunction>(module->library_.symbol("GetPluginFactory"));
    // Both symbols are checked before either is called, so a library lacking one is refused before
    // its entry function has run.
    if (entry == nullptr || getFactory == nullptr) {
        error = path + " does not export " + kEntryName + " and GetPluginFactory";
        return nullptr;
    }
#ifdef _WIN32
    module->entered_ = entry();
#else
    module->entered_ = entry(module->library_.symbol(kEntryName));
#endif
    // entered_ stays false after a refused entry, and the destructor then leaves out the matching
    // exit call.
    if (!module->entered_) {
        error = std::string(kEntryName) + " returned false";
        return nullptr;
    }
    module->factory_ = static_cast<v3_plugin_factory**>(getFactory());
    if (module->factory_ == nullptr) {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }
    v3_plugin_factory** factory = module->factory_;

    v3_plugin_factory_3** factory3 = nullptr;
    // Version 3 of the factory interface is optional. Where it exists, it gets the host context
    // before any class is instantiated. The query added a reference, dropped again at once because
    // factory_ keeps the factory alive.
    if (v3_cpp_obj_query_interface(factory, v3_plugin_factory_3_iid, &factory3) == V3_OK && factory3 != nullptr) {
        v3_cpp_obj(factory3)->set_host_context(factory3, module->host_.context());
        v3_cpp_obj_unref(factory3);
    }

    v3_factory_info info{};
    v3_cpp_obj(factory)->get_factory_info(factory, &info);
    module->vendor = fixedText(info.vendor, sizeof info.vendor);
    module->url = fixedText(info.url, sizeof info.url);

    // factory2 stays null when the factory offers only the first interface. The loop then falls
    // back to the basic class info, and subCategories, vendor and version remain empty in each
    // entry.
    v3_plugin_factory_2** factory2 = nullptr;
    v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid, &factory2);
    const int32_t count = v3_cpp_obj(factory)->num_classes(factory);
    for (int32_t i = 0; i < count; ++i) {
        Vst3ClassInfo entryInfo;
        if (factory2 != nullptr) {
            v3_class_info_2 c{};
            // A class whose info cannot be read is left out, so a position in `classes` need not
            // equal the factory's own class index.
            if (v3_cpp_obj(factory2)->get_class_info_2(factory2, i, &c) != V3_OK)
                continue;
            entryInfo.name = fixedText(c.name, sizeof c.name);
            entryInfo.category = fixedText(c.category, sizeof c.category);
            entryInfo.subCategories = fixedText(c.sub_categories, sizeof c.sub_categories);
            entryInfo.vendor = fixedText(c.vendor, sizeof c.vendor);
            entryInfo.version = fixedText(c.version, sizeof c.version);
            std::memcpy(entryInfo.classId, c.class_id, sizeof(v3_tuid));
        } else {
            v3_class_info c{};
            if (v3_cpp_obj(factory)->get_class_info(factory, i, &c) != V3_OK)
                continue;
            entryInfo.name = fixedText(c.name, sizeof c.name);
            entryInfo.category = fixedText(c.category, sizeof c.category);
            std::memcpy(entryInfo.classId, c.class_id, sizeof(v3_tuid));
        }
        module->classes.push_back(entryInfo);
    }
    if (factory2 != nullptr)
        v3_cpp_obj_unref(factory2);
    return module;
}

// The factory is released before the module's exit function runs, because its code lives in the
// library. library_ is a member and so is still there during this whole body. An absent exit
// symbol is tolerated.
Vst3Module::~Vst3Module()
{
    if (factory_ != nullptr)
        v3_cpp_obj_unref(factory_);
    if (entered_) {
        if (auto exit = reinterpret_cast<ExitFunction>(library_.symbol(kExitName)))
            exit();
    }
}

// ---- Vst3Plugin --------------------------------------------------------------------------------

Vst3Plugin::Vst3Plugin(std::shared_ptr<Vst3Module> module)
    : module_(std::move(module))
{
}

// The constructor only stores the module; everything that can fail happens in build(). When that
// returns false, the half-built plug-in is destroyed here, and its destructor skips the interfaces
// that are still null.
std::unique_ptr<Vst3Plugin> Vst3Plugin::create(std::shared_ptr<Vst3Module> module, std::string& error)
{
    std::unique_ptr<Vst3Plugin> plugin(new Vst3Plugin(std::move(module)));
    if (!plugin->build(error))
        return nullptr;
    return plugin;
}

// The order matters: the component comes first because it names the controller class, the
// controller next because parameter ids and value conversion come from it, and the processor is
// queried from the finished component. Each failure sets `error` and returns at once, leaving
// cleanup to the destructor.
bool Vst3Plugin::build(std::string& error)
{
    v3_plugin_factory** factory = module_->factory();
    const Vst3ClassInfo* audioClass = nullptr;
    for (const Vst3ClassInfo& c : module_->classes)
        if (c.category == "Audio Module Class") {
            audioClass = &c;
            break;
        }
    if (audioClass == nullptr) {
        error = "the factory lists no \"Audio Module Class\"";
        return false;
    }

    v3_tuid iid;
    std::memcpy(iid, v3_component_iid, sizeof iid);
    if (v3_cpp_obj(factory)->create_instance(factory, audioClass->classId, iid, reinterpret_cast<void**>(&component_))
            != V3_OK
        || component_ == nullptr) {
        error = "the factory did not create the component";
        return false;
    }
    if (v3_cpp_obj_initialize(component_, module_->host().context()) != V3_OK) {
        error = "the component did not initialize";
        return false;
    }

    // A plug-in built without an editor has no separate controller class: the
    // component is its own edit controller, and hosts take it from there.
    v3_tuid controllerClass{};
    // True only if the component names a controller class and the factory really creates it. It
    // decides both where controller_ comes from and whether there are two objects to connect.
    bool separateController = false;
    if (v3_cpp_obj(component_)->get_controller_class_id(component_, controllerClass) == V3_OK) {
        std::memcpy(iid, v3_edit_controller_iid, sizeof iid);
        separateController = v3_cpp_obj(factory)->create_instance(factory, controllerClass, iid,
                                                                  reinterpret_cast<void**>(&controller_))
                == V3_OK
            && controller_ != nullptr;
    }
    // The query gives controller_ a reference of its own even when it leads back to the component,
    // so the destructor can release both pointers independently.
    if (!separateController
        && (v3_cpp_obj_query_interface(component_, v3_edit_controller_iid, &controller_) != V3_OK
            || controller_ == nullptr)) {
        error = "the factory did not create the edit controller and the component is none";
        return false;
    }
    if (v3_cpp_obj_initialize(controller_, module_->host().context()) != V3_OK) {
        error = "the edit controller did not initialize";
        return false;
    }
    // handler_ collects the edits made in the editor, and process() takes them from there. The
    // controller holds a pointer to this member, so the destructor has to detach it.
    v3_cpp_obj(controller_)->set_component_handler(controller_, handler_.interface());

    // Connect the two halves both ways, as hosts do.
    if (separateController) {
        // If only the first query succeeds, componentPoint_ already holds a reference; the
        // destructor releases it without trying to disconnect.
        if (v3_cpp_obj_query_interface(component_, v3_connection_point_iid, &componentPoint_) == V3_OK
            && v3_cpp_obj_query_interface(controller_, v3_connection_point_iid, &controllerPoint_) == V3_OK) {
            // A connect call informs only the object it is made on, so each side has to be told
            // about the other.
            v3_cpp_obj(componentPoint_)->connect(componentPoint_, controllerPoint_);
            v3_cpp_obj(controllerPoint_)->connect(controllerPoint_, componentPoint_);
        } else {
            error = "component and edit controller offer no connection points";
            return false;
        }
    }

    // The controller learns the component's state, as after a project load.
    MemoryStream state;
    // The controller reads from a new stream over the written bytes, since the first one has been
    // advanced by the component's writing. A component that returns no state does not fail the
    // build; the controller just keeps its defaults.
    if (v3_cpp_obj(component_)->get_state(component_, state.interface()) == V3_OK) {
        MemoryStream copy(state.bytes());
        v3_cpp_obj(controller_)->set_component_state(controller_, copy.interface());
    }

    if (v3_cpp_obj_query_interface(component_, v3_audio_processor_iid, &processor_) != V3_OK || processor_ == nullptr) {
        error = "the component is no audio processor";
        return false;
    }

    // Map the plug-in's parameter indices to the ids the controller lists, by name.
    parameterIds_.assign(kParameterCount, 0);
    // Kept apart from the ids because 0 is a valid parameter id and could not mark a missing one.
    // It also lets two parameters with the same title claim two indices of that name, in listed
    // order.
    std::vector<bool> found(kParameterCount, false);
    for (const Vst3ParameterInfo& p : parameters())
        for (uint32_t i = 0; i < kParameterCount; ++i)
            if (!found[i] && p.title == parameterName(i)) {
                parameterIds_[i] = p.id;
                found[i] = true;
                break;
            }
    // One missing name fails the build, so afterwards each entry of parameterIds_ is an id the
    // controller really listed. Parameters the controller lists beyond these are ignored.
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (!found[i]) {
            error = "the edit controller lists no parameter \"" + parameterName(i) + "\"";
            return false;
        }
    // Output parameters report changes only; start from what the controller holds.
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (isOutputParameter(i))
            outputValues_[i] = static_cast<float>(
                plainValue(i, v3_cpp_obj(controller_)->get_parameter_normalised(controller_, parameterIds_[i])));
    return true;
}

// Teardown runs against the order of construction: processing stops, the two halves are
// disconnected, then the interfaces are released. module_ is dropped only after this body, so the
// plug-in's code is still loaded for every call made here.
Vst3Plugin::~Vst3Plugin()
{
    // active_ is set only by activate(), which already used both interfaces, so neither needs a
    // null check here.
    if (active_) {
        v3_cpp_obj(processor_)->set_processing(processor_, false);
        v3_cpp_obj(component_)->set_active(component_, false);
    }
    // Disconnecting needs both points, while each reference is released by itself, because build()
    // may have obtained just one.
    if (componentPoint_ != nullptr && controllerPoint_ != nullptr) {
        v3_cpp_obj(componentPoint_)->disconnect(componentPoint_, controllerPoint_);
        v3_cpp_obj(controllerPoint_)->disconnect(controllerPoint_, componentPoint_);
    }
    if (componentPoint_ != nullptr)
        v3_cpp_obj_unref(componentPoint_);
    if (controllerPoint_ != nullptr)
        v3_cpp_obj_unref(controllerPoint_);
    if (processor_ != nullptr)
        v3_cpp_obj_unref(processor_);
    if (controller_ != nullptr) {
        // handler_ is destroyed together with this object, so the controller must let go of it
        // before terminating.
        v3_cpp_obj(controller_)->set_component_handler(controller_, nullptr);
        v3_cpp_obj_terminate(controller_);
        v3_cpp_obj_unref(controller_);
    }
    if (component_ != nullptr) {
        v3_cpp_obj_terminate(component_);
        v3_cpp_obj_unref(component_);
    }
}

// A bus whose info cannot be read is skipped, so the result may be shorter than the reported count
// and later buses move up.
std::vector<Vst3BusInfo> Vst3Plugin::buses(int32_t mediaType, int32_t direction) const
{
    std::vector<Vst3BusInfo> result;
    const int32_t count = v3_cpp_obj(component_)->get_bus_count(component_, mediaType, direction);
    for (int32_t i = 0; i < count; ++i) {
        v3_bus_info info{};
        if (v3_cpp_obj(component_)->get_bus_info(component_, mediaType, direction, i, &info) != V3_OK)
            continue;
        result.push_back({utf16ToUtf8(info.bus_name, 128), info.channel_count});
    }
    return result;
}

// "editor" is the view type VST3 defines for a plug-in's editor.
v3_plugin_view** Vst3Plugin::createEditorView() { return v3_cpp_obj(controller_)->create_view(controller_, "editor"); }

// Reaches the controller alone; nothing is queued for the processor, unlike setParameter(). An
// index outside the mapped parameters makes at() throw.
void Vst3Plugin::setControllerParameter(uint32_t index, float value)
{
    v3_cpp_obj(controller_)
        ->set_parameter_normalised(controller_, parameterIds_.at(index), normalisedValue(index, value));
}

// Asks the controller anew on each call and needs no id mapping, which is why build() can use it
// to create that mapping.
std::vector<Vst3ParameterInfo> Vst3Plugin::parameters() const
{
    std::vector<Vst3ParameterInfo> result;
    const int32_t count = v3_cpp_obj(controller_)->get_parameter_count(controller_);
    for (int32_t i = 0; i < count; ++i) {
        v3_param_info info{};
        if (v3_cpp_obj(controller_)->get_parameter_info(controller_, i, &info) != V3_OK)
            continue;
        Vst3ParameterInfo p;
        p.id = info.param_id;
        p.title = utf16ToUtf8(info.title, 128);
        p.shortTitle = utf16ToUtf8(info.short_title, 128);
        p.units = utf16ToUtf8(info.units, 128);
        p.stepCount = info.step_count;
        p.defaultNormalised = info.default_normalised_value;
        p.flags = info.flags;
        result.push_back(p);
    }
    return result;
}

namespace {

// The result points into the vector passed in, so callers must keep that vector in a variable for
// as long as they use it.
const Vst3ParameterInfo* programParameter(const std::vector<Vst3ParameterInfo>& parameters)
{
    for (const Vst3ParameterInfo& p : parameters)
        if (p.flags & V3_PARAM_PROGRAM_CHANGE)
            return &p;
    return nullptr;
}

} // namespace

bool Vst3Plugin::loadProgram(uint32_t index)
{
    const std::vector<Vst3ParameterInfo> all = parameters();
    const Vst3ParameterInfo* program = programParameter(all);
    // A step count of N means N + 1 programs, so index N is still valid. With 4 steps, index 3 is
    // sent as 0.75 and index 4 as 1.0, while index 5 is refused. Requiring a positive count also
    // rules out a division by zero.
    if (program == nullptr || program->stepCount <= 0 || index > static_cast<uint32_t>(program->stepCount))
        return false;
    // A host's program list sets the program-change parameter on the edit controller.
    return v3_cpp_obj(controller_)
               ->set_parameter_normalised(controller_, program->id, static_cast<double>(index) / program->stepCount)
        == V3_OK;
}

std::vector<std::string> Vst3Plugin::programNames() const
{
    std::vector<std::string> names;
    const std::vector<Vst3ParameterInfo> all = parameters();
    const Vst3ParameterInfo* program = programParameter(all);
    if (program == nullptr)
        return names;
    // Runs up to and including stepCount, matching the index range of loadProgram(). A count of 0
    // asks for one name at value 0.0, and the first value the controller cannot name ends the
    // list.
    for (int32_t i = 0; i <= program->stepCount; ++i) {
        v3_str_128 text{};
        const double normalised = program->stepCount > 0 ? static_cast<double>(i) / program->stepCount : 0.0;
        if (v3_cpp_obj(controller_)->get_parameter_string_for_value(controller_, program->id, normalised, text)
            != V3_OK)
            break;
        names.push_back(utf16ToUtf8(text, 128));
    }
    return names;
}

// The conversion is the controller's, so this host keeps no ranges or curves of its own. Valid
// once build() has filled parameterIds_.
double Vst3Plugin::plainValue(uint32_t index, double normalised) const
{
    return v3_cpp_obj(controller_)->normalised_parameter_to_plain(controller_, parameterIds_.at(index), normalised);
}

double Vst3Plugin::normalisedValue(uint32_t index, double plain) const
{
    return v3_cpp_obj(controller_)->plain_parameter_to_normalised(controller_, parameterIds_.at(index), plain);
}

// VST3 wants the bus arrangement and process setup settled while the component is inactive; only
// then is it activated, and processing is switched on last. The destructor reverses those last two
// steps.
void Vst3Plugin::activate(double sampleRate, uint32_t maxBlock)
{
    v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R;
    v3_cpp_obj(processor_)->set_bus_arrangements(processor_, nullptr, 0, &stereo, 1);
    v3_cpp_obj(component_)->activate_bus(component_, V3_AUDIO, V3_OUTPUT, 0, true);
    v3_cpp_obj(component_)->activate_bus(component_, V3_EVENT, V3_INPUT, 0, true);
    v3_cpp_obj(component_)->activate_bus(component_, V3_EVENT, V3_OUTPUT, 0, true);

    v3_process_setup setup{};
    setup.process_mode = V3_REALTIME;
    setup.symbolic_sample_size = V3_SAMPLE_32;
    setup.max_block_size = static_cast<int32_t>(maxBlock);
    setup.sample_rate = sampleRate;
    v3_cpp_obj(processor_)->setup_processing(processor_, &setup);
    v3_cpp_obj(component_)->set_active(component_, true);
    v3_cpp_obj(processor_)->set_processing(processor_, true);
    active_ = true;
    // Starting from ones makes lastBlockWasSilent() answer false until a processed block has
    // really written zeros.
    left_.assign(maxBlock, 1.0f);
    right_.assign(maxBlock, 1.0f);
}

// The text is wrapped as a plug-in state, so it takes the same path as a restored project and
// reaches both component and controller.
bool Vst3Plugin::loadEngineDocument(const std::string& documentText)
{
    return loadState(engineDocumentBlob(documentText));
}

void Vst3Plugin::setParameter(uint32_t index, float value)
{
    // Hosts send normalised values, at the start of the block.
    inputChanges_.queueFor(parameterIds_.at(index)).add(0, normalisedValue(index, value));
}

// VST3 carries notes as note events; other MIDI reaches a plug-in through parameters.
void Vst3Plugin::queueIncoming(const std::vector<MidiEventLine>& events)
{
    for (const MidiEventLine& line : events) {
        v3_event event{};
        event.sample_offset = static_cast<int32_t>(line.frame);
        // A note-on status with velocity 0 is a release in MIDI, so it is left to the isNoteOff()
        // test. Status 0x92 with data2 100 becomes a note-on for channel 2 at velocity 100 / 127,
        // about 0.787.
        const bool on = (line.status & 0xF0) == 0x90 && line.data2 > 0;
        if (on) {
            event.type = V3_EVENT_NOTE_ON;
            event.note_on.channel = static_cast<int16_t>(line.status & 0x0F);
            event.note_on.pitch = static_cast<int16_t>(line.data1);
            event.note_on.velocity = static_cast<float>(line.data2) / 127.0f;
            // -1 means the note has no id, so a release is matched to its note by channel and
            // pitch.
            event.note_on.note_id = -1;
        } else if (line.isNoteOff()) {
            event.type = V3_EVENT_NOTE_OFF;
            event.note_off.channel = static_cast<int16_t>(line.status & 0x0F);
            event.note_off.pitch = static_cast<int16_t>(line.data1);
            event.note_off.velocity = static_cast<float>(line.data2) / 127.0f;
            event.note_off.note_id = -1;
        } else {
            continue;
        }
        // Events add up over several calls until process() delivers and clears them.
        inputEvents_.add(event);
    }
}

void Vst3Plugin::process(const BlockTransport& transport, std::vector<MidiEventLine>& events)
{
    // A block longer than the one announced to activate() enlarges the buffers. They do not shrink
    // again, so they can be longer than the current block.
    if (left_.size() < transport.frames) {
        left_.resize(transport.frames);
        right_.resize(transport.frames);
    }
    // Filled with ones, so that silence afterwards is the plug-in's doing.
    std::fill(left_.begin(), left_.end(), 1.0f);
    std::fill(right_.begin(), right_.end(), 1.0f);
    // Taken after the resize above, which may move the samples to new memory.
    float* channels[2] = {left_.data(), right_.data()};
    v3_audio_bus_buffers output{};
    output.num_channels = 2;
    output.channel_buffers_32 = channels;

    v3_process_context context{};
    // The flags tell the plug-in which context fields it may read, so a field filled in below
    // needs its flag here.
    context.state = V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_TIME_SIG_VALID
        | V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_CONT_TIME_VALID;
    if (transport.playing)
        context.state |= V3_PROCESS_CTX_PLAYING;
    context.sample_rate = transport.sampleRate;
    context.project_time_in_samples = transport.timelineFrame;
    context.continuous_time_in_samples = transport.timelineFrame;
    context.project_time_quarters = transport.beat;
    // Start of the current bar, in quarters, for the fixed 4/4 metre: beat 9.5 gives floor(2.375)
    // * 4 = 8.
    context.bar_position_quarters = std::floor(transport.beat / 4.0) * 4.0;
    context.bpm = transport.tempo;
    context.time_sig_numerator = 4;
    context.time_sig_denom = 4;

    // Output lists are emptied before the call, so what is read below belongs to this block alone.
    outputChanges_.clear();
    outputEvents_.clear();
    // What the editor changed since the last block reaches the processor with this one.
    for (const auto& edit : handler_.takePerformedEdits())
        inputChanges_.queueFor(edit.first).add(0, edit.second);

    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = static_cast<int32_t>(transport.frames);
    data.num_input_buses = 0;
    data.num_output_buses = 1;
    data.inputs = nullptr;
    data.outputs = &output;
    data.input_params = inputChanges_.interface();
    data.output_params = outputChanges_.interface();
    data.input_events = inputEvents_.interface();
    data.output_events = outputEvents_.interface();
    data.ctx = &context;
    v3_cpp_obj(processor_)->process(processor_, &data);
    // Inputs are emptied after the call, so each queued note or value is delivered once and
    // anything queued from here on belongs to the next block.
    inputChanges_.clear();
    inputEvents_.clear();

    for (const v3_event& e : outputEvents_.events()) {
        MidiEventLine line;
        line.frame = e.sample_offset;
        if (e.type == V3_EVENT_NOTE_ON) {
            line.status = 0x90 | (e.note_on.channel & 0x0F);
            line.data1 = e.note_on.pitch;
            // Rounding restores the MIDI value: 100 / 127 times 127 may come out just under 100 in
            // floating point, and truncation would make it 99.
            line.data2 = static_cast<int>(std::lround(e.note_on.velocity * 127.0f));
        } else if (e.type == V3_EVENT_NOTE_OFF) {
            line.status = 0x80 | (e.note_off.channel & 0x0F);
            line.data1 = e.note_off.pitch;
            line.data2 = static_cast<int>(std::lround(e.note_off.velocity * 127.0f));
        } else if (e.type == V3_EVENT_LEGACY_MIDI_CC_OUT && e.midi_cc_out.cc_number < 128) {
            // Controllers leave a VST3 plug-in as legacy MIDI CC output events.
            line.status = 0xB0 | (e.midi_cc_out.channel & 0x0F);
            line.data1 = e.midi_cc_out.cc_number;
            line.data2 = e.midi_cc_out.value & 0x7F;
        } else {
            continue;
        }
        // Appended after whatever the caller's list already holds; frames count from the start of
        // this block.
        events.push_back(line);
    }

    for (const ParamValueQueue& q : outputChanges_.queues()) {
        // A queue may exist without points, and back() below needs at least one. Where there are
        // several, the last point in the block is the value kept.
        if (q.points().empty())
            continue;
        for (uint32_t i = 0; i < kParameterCount; ++i)
            if (parameterIds_[i] == q.id() && isOutputParameter(i))
                outputValues_[i] = static_cast<float>(plainValue(i, q.points().back().value));
    }
}

// The comparison with zero is exact, so the faintest residue counts as sound. Frames beyond the
// buffers are not looked at, and asking for 0 frames gives true.
bool Vst3Plugin::lastBlockWasSilent(uint32_t frames) const
{
    for (uint32_t i = 0; i < frames && i < left_.size(); ++i)
        if (left_[i] != 0.0f || right_[i] != 0.0f)
            return false;
    return true;
}

// NaN marks an index that holds no output value, because any ordinary number could be a real
// reading.
float Vst3Plugin::outputParameter(uint32_t index) const
{
    auto it = outputValues_.find(index);
    return it != outputValues_.end() ? it->second : std::nanf("");
}

// Only the component's state is saved; loadState() gives the same bytes to both halves.
std::string Vst3Plugin::saveState()
{
    MemoryStream stream;
    v3_cpp_obj(component_)->get_state(component_, stream.interface());
    return stream.bytes();
}

bool Vst3Plugin::loadState(const std::string& blob)
{
    MemoryStream forComponent(blob);
    const v3_result result = v3_cpp_obj(component_)->set_state(component_, forComponent.interface());
    // A second stream, because the component has already read through the first. The controller is
    // updated whatever the component answered, but only the component's result is returned.
    MemoryStream forController(blob);
    v3_cpp_obj(controller_)->set_component_state(controller_, forController.interface());
    return result == V3_OK;
}

} // namespace rotanova::hosts
