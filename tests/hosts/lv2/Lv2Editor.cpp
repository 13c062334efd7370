/*
 * Plays the host's side of an LV2 X11 UI: it finds the UI in the plug-in's bundle, loads its
 * library, instantiates it in a parent window and carries traffic both ways. What the UI sends
 * arrives in write(), which sets control ports or queues atoms for the plug-in's next block.
 * runHostLoopOnce() lets the UI idle, runs a stopped block and hands the atoms it produced back
 * through port_event. Both sides use the plug-in's URID map, so a type number means the same to
 * each. open() comes first; handle_ then tells whether there is a UI to talk to.
 */
#include "Lv2Editor.hpp"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>

#include <cstring>

#include <X11/Xlib.h>

namespace rotanova::hosts {

Lv2Editor::Lv2Editor(std::unique_ptr<Lv2Plugin> plugin)
    : plugin_(std::move(plugin))
{
}

Lv2Editor::~Lv2Editor()
{
    // The UI's cleanup must run while the plug-in, the feature structs and the display still
    // exist, so it goes before anything is torn down.
    close();
    if (display_ != nullptr)
        XCloseDisplay(static_cast<Display*>(display_));
}

// On failure it fills error and returns false. A failure before instantiate leaves handle_ null,
// so a later close() does nothing.
bool Lv2Editor::open(unsigned long x11Parent, std::string& error)
{
    LilvWorld* world = plugin_->world();
    LilvNode* x11Class = lilv_new_uri(world, LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis(plugin_->lilvPlugin());
    const LilvUI* ui = nullptr;
    // There is no early exit: with several X11 UIs in the bundle, the last one is taken.
    LILV_FOREACH(uis, i, uis)
    if (lilv_ui_is_a(lilv_uis_get(uis, i), x11Class))
        ui = lilv_uis_get(uis, i);
    // The UI belongs to the uis collection, so its URI and paths are copied into strings before
    // lilv_uis_free.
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
    // A UI library lists its descriptors by index until it returns null. The one whose URI equals
    // the bundle's is kept; without an entry function the loop does not run and descriptor_ stays
    // null.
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

    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        error = "the host has no X connection";
        return false;
    }
    eventTransfer_ = plugin_->map(LV2_ATOM__eventTransfer);
    resizeFeature_ = {this, resize};
    // The structs live in a member because the UI may keep the pointers it gets for as long as it
    // exists.
    featureStore_ = {
        {LV2_URID__map, plugin_->uridMap()},
        {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(plugin_->options())},
        {LV2_UI__parent, reinterpret_cast<void*>(x11Parent)},
        {LV2_UI__resize, &resizeFeature_},
        {LV2_UI__idleInterface, nullptr},
    };
    if (offerInstanceAccess_) {
        static Lv2Plugin* accessed = nullptr; // data_access has no handle: one instance at a time
        accessed = plugin_.get();
        dataAccess_.data_access = [](const char* uri) { return accessed->extensionData(uri); };
        featureStore_.push_back({LV2_INSTANCE_ACCESS_URI, plugin_->instanceHandle()});
        featureStore_.push_back({LV2_DATA_ACCESS_URI, &dataAccess_});
    }
    // Pointers are taken only now that featureStore_ is complete: another push_back could move its
    // elements and leave them dangling. The null at the end is how the UI finds the end of the
    // list.
    features_.clear();
    for (const LV2_Feature& feature : featureStore_)
        features_.push_back(&feature);
    features_.push_back(nullptr);
    // The UI gets write as its callback and this editor as the controller, which write casts back.
    // The UI puts its X11 window into widget_.
    handle_ = descriptor_->instantiate(descriptor_, lilv_node_as_uri(lilv_plugin_get_uri(plugin_->lilvPlugin())),
                                       bundle.c_str(), write, this, &widget_, features_.data());
    if (handle_ == nullptr) {
        error = "the UI did not instantiate";
        return false;
    }
    if (descriptor_->extension_data != nullptr)
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
    // The UI is already instantiated here, so handle_ stays set and close() or the destructor
    // still cleans it up.
    if (idle_ == nullptr) {
        error = "the UI has no idle interface";
        return false;
    }
    return true;
}

// The UI's way into the plug-in. Protocol 0 with a float's size is a control value; the event
// transfer protocol carries an atom. Anything else is ignored.
void Lv2Editor::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto* editor = static_cast<Lv2Editor*>(controller);
    if (protocol == 0 && size == sizeof(float)) {
        editor->plugin_->writeControlPort(port, *static_cast<const float*>(buffer));
    } else if (protocol == editor->eventTransfer_) {
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        // A key/value atom's body begins with the key and a zero byte. For a body of "ui", zero,
        // "abc", zero, strnlen stops at 2 and "ui" is recorded; the body's size bounds the search
        // if no zero comes. The whole atom is still forwarded below.
        if (size > sizeof(LV2_Atom) && atom->type == editor->plugin_->map("urn:distrho:KeyValueState")) {
            const char* key = reinterpret_cast<const char*>(atom + 1);
            editor->statesWrittenToHost_.emplace_back(key, strnlen(key, size - sizeof(LV2_Atom)));
        }
        editor->plugin_->writeEventNextBlock(port, atom, size);
    }
}

int Lv2Editor::resize(LV2UI_Feature_Handle self, int width, int height)
{
    auto* editor = static_cast<Lv2Editor*>(self);
    // Refused before the cast, which would turn -1 into a huge unsigned size. Zero means granted
    // and 1 refused, as ui:resize defines it.
    if (width <= 0 || height <= 0)
        return 1;
    return editor->takeSizeRequest({static_cast<unsigned>(width), static_cast<unsigned>(height)}) ? 0 : 1;
}

void Lv2Editor::runHostLoopOnce()
{
    if (idle_ != nullptr && handle_ != nullptr)
        idle_->idle(handle_);
    // A granted size: the host's window has it now, and the UI's window is made to fill it.
    if (const std::optional<AreaSize> area = takeGrantedArea(); area && widget_ != nullptr && display_ != nullptr) {
        auto* display = static_cast<Display*>(display_);
        XResizeWindow(display, reinterpret_cast<Window>(widget_), area->width, area->height);
        // Xlib buffers requests, so without the flush the resize could wait until some later call
        // on this connection.
        XFlush(display);
    }
    // The host keeps running the plug-in, which takes the UI's writes from its event input,
    // and shows the UI what the plug-in writes to its event output.
    BlockTransport stopped;
    // With playing false the plug-in sees speed 0 but still reads its event input, so the UI's
    // writes get through without the transport moving.
    stopped.playing = false;
    std::vector<MidiEventLine> events;
    plugin_->process(stopped, events);
    // Taking the atoms empties the plug-in's list, so each reaches the UI once. After close() they
    // are taken and dropped.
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
        // These two are values the plug-in outputs, so a preset has none for the UI.
        if (parameter == kPlayheadParameter || parameter == kRunningParameter)
            continue;
        const uint32_t port = plugin_->portOfParameter(parameter);
        const float value = plugin_->controlPortValue(port);
        if (handle_ != nullptr && descriptor_->port_event != nullptr)
            descriptor_->port_event(handle_, port, sizeof(float), 0, &value);
    }
    return true;
}

// Sets the port's value for the plug-in's next block and shows the same value to the UI, as a host
// does when it plays back automation.
void Lv2Editor::automate(uint32_t index, float value)
{
    plugin_->setParameter(index, value);
    if (handle_ != nullptr && descriptor_->port_event != nullptr)
        descriptor_->port_event(handle_, plugin_->portOfParameter(index), sizeof(float), 0, &value);
}

std::string Lv2Editor::savedWindowSettings() { return plugin_->savedStates()["urn:distrho:ui"]; }

void Lv2Editor::passMidiOutputToUi(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The three MIDI bytes lie directly behind the atom header, as an atom's body must.
    struct {
        LV2_Atom atom;
        uint8_t bytes[3];
    } event{{3, plugin_->map(LV2_MIDI__MidiEvent)}, {status, data1, data2}};
    uint32_t outputPort = 0;
    for (const Lv2PortInfo& port : plugin_->ports())
        if (port.atom && !port.input)
            outputPort = port.index;
    // The size is counted as 8 + 3 = 11 bytes, because sizeof event would include padding and give
    // 12.
    if (handle_ != nullptr)
        descriptor_->port_event(handle_, outputPort, sizeof event.atom + 3, eventTransfer_, &event);
}

// Can be called again without harm, since handle_ is null after the first time. Clearing idle_
// also makes timers() report 0, while the plug-in itself stays loaded and can still process
// blocks.
void Lv2Editor::close()
{
    if (handle_ == nullptr)
        return;
    descriptor_->cleanup(handle_);
    closedHandle_ = handle_;
    handle_ = nullptr;
    widget_ = nullptr;
    idle_ = nullptr;
}

} // namespace rotanova::hosts
