// The DPF adapter: identity, declarations and the hooks, each handed to the
// framework-free RotanovaEngine.

#include "DistrhoPlugin.hpp"

#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"
#include "FactoryProgramStates.hpp"
#include "FactoryPrograms.hpp"
#include "HostParameterValue.hpp"
#include "RotanovaEngine.hpp"

// Host calls end at the single engine_ member, so this layer holds no musical state of its own.
// The framework first asks for names, parameters, states and programs, and then drives the
// instance through its hooks. In each run call the outputs are silenced, the time position is
// copied into a plain struct, and MIDI passes through the engine and back by two callbacks. A side
// path lets code that knows only a void pointer find the instance just constructed on its thread
// and set parameters on it.
START_NAMESPACE_DISTRHO

using rotanova::ParameterInfo;
using rotanova::RotanovaEngine;

namespace {

struct StateDeclaration {
    const char* key;
    const char* label;
    uint32_t hints;
};

// The order matters: initState looks entries up by index and gives index 0 the built-in document
// as its default, so "engine" has to stay first. The keys are what setState and getState later
// receive.
const StateDeclaration kStates[] = {
    {"engine", "What Rotanova plays", 16},
    {"ui", "The window's settings", 0},
    {"note", "Note from the window", 16},
    {"preview", "Preview while the DAW is stopped (1 / 0)", 16},
};

// Being per thread, instances constructed at once on two threads don't overwrite each other's
// entry. It owns nothing, so the pointer is good only while that instance lives.
thread_local Plugin* lastConstructed = nullptr;

} // namespace

class RotanovaPlugin : public Plugin {
public:
    // The last argument is the number of states and has to match the entries in kStates.
    RotanovaPlugin()
        : Plugin(rotanova::kParameterCount, rotanova::factoryProgramCount(), 4)
    {
        // Has to run before the first loadProgram, which may come on the audio thread and must not
        // allocate.
        rotanova::prepareFactoryProgramStates();
        lastConstructed = this;
    }

    // Public because the framework's own setter is protected in this class; both take the same
    // path into the engine.
    void setHostParameterValue(uint32_t index, float value) { engine_.setParameterValue(index, value); }

protected:
    const char* getName() const override { return "Rotanova"; }
    const char* getLabel() const override { return "Rotanova"; }
    const char* getDescription() const override
    {
        return "Euclidean rhythm and melody generator (MIDI out), from Halvorn Sound";
    }
    const char* getMaker() const override { return "Halvorn Sound"; }
    const char* getHomePage() const override { return ROTANOVA_MAKER_SITE; }
    const char* getLicense() const override { return "Proprietary"; }
    uint32_t getVersion() const override
    {
        return d_version(ROTANOVA_VERSION_MAJOR, ROTANOVA_VERSION_MINOR, ROTANOVA_VERSION_PATCH);
    }
    int64_t getUniqueId() const override
    {
        // Only the first four characters enter the id, so the macro must expand to a string of at
        // least four.
        const char id[] = ROTANOVA_UNIQUE_ID;
        return d_cconst(id[0], id[1], id[2], id[3]);
    }

    void initAudioPort(bool input, uint32_t index, AudioPort& port) override
    {
        port.groupId = kPortGroupStereo;
        Plugin::initAudioPort(input, index, port);
    }

    void initParameter(uint32_t index, Parameter& parameter) override
    {
        ParameterInfo info;
        if (!rotanova::describeParameter(index, info))
            return;
        parameter.name = info.name.c_str();
        parameter.shortName = info.shortName.c_str();
        parameter.symbol = info.symbol.c_str();
        parameter.unit = info.unit.c_str();
        parameter.hints = info.hints;
        parameter.ranges.min = info.minimum;
        parameter.ranges.max = info.maximum;
        // Ring parameters take their default from the setting the engine holds at this moment, the
        // earlier ones from the table's fixed value.
        parameter.ranges.def = index < rotanova::kFirstRingParameter ? info.fallback : engine_.parameterValue(index);
    }

    void initState(uint32_t index, State& state) override
    {
        if (index >= sizeof kStates / sizeof kStates[0])
            return;
        state.key = kStates[index].key;
        state.label = kStates[index].label;
        state.hints = kStates[index].hints;
        // The built-in document as it is written, not as the engine writes it back.
        state.defaultValue = index == 0 ? rotanova::base64Encode(rotanova::defaultEngineDocument()).c_str() : "";
    }

    // The framework's VST3 wrapper passes only ASCII characters on to hosts (it drops the
    // others and leaves their places unset), so VST3 hosts get the names in plain ASCII.
    void initProgramName(uint32_t index, String& programName) override
    {
        const rotanova::FactoryProgram* program = rotanova::factoryProgram(index);
        if (program == nullptr)
            return;
        // The path may be null, in which case the full name is used.
        const char* bundle = getBundlePath();
        const bool vst3 = bundle != nullptr && String(bundle).endsWith(".vst3");
        programName = vst3 ? program->asciiName : program->name;
    }

    // Hosts may load a program from any thread; the engine's load never waits or allocates.
    void loadProgram(uint32_t index) override { engine_.loadProgram(index); }

    float getParameterValue(uint32_t index) const override { return engine_.parameterValue(index); }
    void setParameterValue(uint32_t index, float value) override { engine_.setParameterValue(index, value); }

    String getState(const char* key) const override { return String(engine_.getState(key).c_str()); }
    void setState(const char* key, const char* value) override { engine_.setState(key, value); }

    void activate() override { engine_.activate(); }

    void run(const float**, float** outputs, uint32_t frames, const MidiEvent* midiEvents,
             uint32_t midiEventCount) override
    {
        // The plugin only makes MIDI, yet the buffers must be cleared because they may hold old
        // samples.
        for (uint32_t ch = 0; ch < DISTRHO_PLUGIN_NUM_OUTPUTS; ++ch)
            std::fill(outputs[ch], outputs[ch] + frames, 0.0f);

        const TimePosition& position = getTimePosition();
        rotanova::HostTime time;
        time.playing = position.playing;
        time.frame = position.frame;
        // The bar and beat fields are copied even when this is false; the flag tells the engine
        // so.
        time.bbtValid = position.bbt.valid;
        time.bar = position.bbt.bar;
        time.beat = position.bbt.beat;
        time.tick = position.bbt.tick;
        time.beatsPerBar = position.bbt.beatsPerBar;
        time.beatType = position.bbt.beatType;
        time.ticksPerBeat = position.bbt.ticksPerBeat;
        time.beatsPerMinute = position.bbt.beatsPerMinute;

        // Both callbacks run inside this call, in frame order: with incoming events at 0 and 64
        // and one of ours at 64, the writes go incoming 0, incoming 64, ours 64.
        engine_.run(
            time, getSampleRate(), frames, midiEvents, midiEventCount,
            [this](const MidiEvent& event) { writeMidiEvent(event); },
            [this](const rotanova::OutputEvent& ours) {
                MidiEvent event;
                event.frame = ours.frame;
                // Three bytes fit in the event's inline data, so dataExt stays null.
                event.size = 3;
                event.data[0] = ours.status;
                event.data[1] = ours.data1;
                event.data[2] = ours.data2;
                event.data[3] = 0;
                event.dataExt = nullptr;
                writeMidiEvent(event);
            });
    }

private:
    RotanovaEngine engine_;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RotanovaPlugin)
};

Plugin* createPlugin() { return new RotanovaPlugin(); }

END_NAMESPACE_DISTRHO

void* rotanova::pluginLastConstructedOnThisThread() { return DISTRHO::lastConstructed; }

void rotanova::setHostParameterValue(void* pluginInstance, uint32_t index, float value)
{
    // The void pointer was made from a Plugin pointer, so it must be cast back to Plugin first and
    // only then down to the derived class. A null instance is ignored.
    if (pluginInstance != nullptr)
        static_cast<DISTRHO::RotanovaPlugin*>(static_cast<DISTRHO::Plugin*>(pluginInstance))
            ->setHostParameterValue(index, value);
}
