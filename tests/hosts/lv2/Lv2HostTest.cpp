// The built LV2 bundle through lilv: ports as lilv reads them, instantiation
// with the features the plug-in requires, and the shared playback cases.

#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "HostPlaybackCases.hpp"
#include "Lv2Plugin.hpp"
#include "ParameterEffects.hpp"
#include "ParameterLayout.hpp"
#include "ParameterNames.hpp"

#include <gtest/gtest.h>
#include <lv2/atom/util.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef ROTANOVA_LARGEST_DOCUMENTS
#define ROTANOVA_LARGEST_DOCUMENTS "largest-documents"
#endif

namespace rotanova::hosts {
namespace {

std::unique_ptr<Lv2Plugin> createLv2Plugin()
{
    std::string error;
    std::unique_ptr<Lv2Plugin> plugin = Lv2Plugin::create(lv2BundlePath(), error);
    if (plugin == nullptr)
        ADD_FAILURE() << "lilv could not load " << lv2BundlePath() << ": " << error;
    return plugin;
}

std::unique_ptr<HostedPlugin> createLv2ForTest() { return createLv2Plugin(); }

TEST(Lv2Identity, BundleDeclaresTheGeneratorWithItsPorts)
{
    auto plugin = createLv2Plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), "Rotanova");
    // Sessions keep the plug-in by this URI: it never changes.
    EXPECT_EQ(plugin->uri(), "https://halvorn-sound.example/plugins/rotanova");

    int audioIn = 0, audioOut = 0, atomIn = 0, atomOut = 0;
    for (const Lv2PortInfo& p : plugin->ports()) {
        audioIn += p.audio && p.input;
        audioOut += p.audio && !p.input;
        atomIn += p.atom && p.input;
        atomOut += p.atom && !p.input;
    }
    EXPECT_EQ(audioIn, 0) << "audio inputs";
    EXPECT_EQ(audioOut, 2) << "audio outputs";
    EXPECT_EQ(atomIn, 1) << "event inputs (MIDI and time position)";
    EXPECT_EQ(atomOut, 1) << "event outputs (MIDI)";

    const struct {
        uint32_t index;
        float minimum, maximum, fallback;
    } cases[] = {{0, 0, 0.5f, 0}, {1, 1, 16, 1}, {4, 0, 64, 4}, {16, 0, 64, 2}, {18, 0, 63, 4}, {99, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(parameterSymbol(c.index));
        const Lv2PortInfo* port = nullptr;
        for (const Lv2PortInfo& p : plugin->ports())
            if (p.control && p.symbol == parameterSymbol(c.index))
                port = &p;
        ASSERT_NE(port, nullptr);
        EXPECT_TRUE(port->input);
        EXPECT_EQ(port->name, parameterName(c.index));
        EXPECT_FLOAT_EQ(port->minimum, c.minimum);
        EXPECT_FLOAT_EQ(port->maximum, c.maximum);
        EXPECT_FLOAT_EQ(port->fallback, c.fallback);
    }
    for (uint32_t output : {kPlayheadParameter, kRunningParameter})
        for (const Lv2PortInfo& p : plugin->ports())
            if (p.symbol == parameterSymbol(output))
                EXPECT_FALSE(p.input) << p.symbol << " must be an output port";
}

TEST(Lv2Identity, InstantiatesWithTheFeaturesAHostOffers)
{
    auto plugin = createLv2Plugin();
    ASSERT_NE(plugin, nullptr);
    plugin->activate(48000.0, 512);
    std::vector<MidiEventLine> events;
    BlockTransport transport;
    plugin->process(transport, events);
    EXPECT_FALSE(events.empty()) << "no MIDI out of the first block at beat 0: the plug-in did not instantiate or run";
    EXPECT_FLOAT_EQ(plugin->outputParameter(kRunningParameter), 1.0f) << "Running after a playing block";
}

TEST(Lv2States, ProjectStateNamesTheEngineDocument)
{
    auto plugin = createLv2Plugin();
    ASSERT_NE(plugin, nullptr);
    plugin->activate(48000.0, 512);
    const std::string project = plugin->saveState();
    EXPECT_NE(project.find("urn:distrho:engine"), std::string::npos) << "saved state:\n" << project;
    EXPECT_NE(project.find("ring1_hits"), std::string::npos) << "saved state:\n" << project;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A state value as the plug-in's LV2 UI sends it to the event input: an atom of the
// framework's key/value type holding the key, a zero byte, the value and a zero byte.
std::vector<uint8_t> stateMessage(Lv2Plugin& plugin, const std::string& key, const std::string& value)
{
    const std::string body = key + '\0' + value + '\0';
    LV2_Atom header{static_cast<uint32_t>(body.size()), plugin.map("urn:distrho:KeyValueState")};
    std::vector<uint8_t> atom(sizeof header + body.size());
    std::memcpy(atom.data(), &header, sizeof header);
    std::memcpy(atom.data() + sizeof header, body.data(), body.size());
    return atom;
}

// Hosts such as jalv size each event buffer to exactly the declared minimum and drop a
// message that does not fit without a word. The editor sends its engine document and its
// window settings one right after the other, so both land in the same block: the largest
// of each that the page can write (made by the page's own code) must fit together, beside
// the transport the host writes first.
TEST(Lv2EventInput, TheLargestStatesThePageWritesFitTogetherInTheDeclaredMinimum)
{
    auto plugin = createLv2Plugin();
    ASSERT_NE(plugin, nullptr);
    const uint32_t declared = plugin->declaredEventBufferMinimum(true);
    EXPECT_GE(declared, 65536u) << "the event input declares rsz:minimumSize " << declared;
    EXPECT_EQ(plugin->declaredEventBufferMinimum(false), declared)
        << "the event output (which carries the states back to the UI) declares another minimum";

    const std::string engineValue = readFile(std::string(ROTANOVA_LARGEST_DOCUMENTS) + "/largest-engine.b64");
    const std::string uiValue = readFile(std::string(ROTANOVA_LARGEST_DOCUMENTS) + "/largest-ui.b64");
    ASSERT_GT(engineValue.size(), 10000u) << "no largest engine document in " << ROTANOVA_LARGEST_DOCUMENTS;
    ASSERT_GT(uiValue.size(), 10000u) << "no largest window settings document in " << ROTANOVA_LARGEST_DOCUMENTS;

    plugin->sizeEventBuffers(declared);
    plugin->activate(48000.0, 512);
    const std::vector<uint8_t> engineMessage = stateMessage(*plugin, "engine", engineValue);
    const std::vector<uint8_t> uiMessage = stateMessage(*plugin, "ui", uiValue);
    const uint32_t eventsInput = [&] {
        for (const Lv2PortInfo& p : plugin->ports())
            if (p.atom && p.input)
                return p.index;
        return 0u;
    }();
    const auto* engineAtom = reinterpret_cast<const LV2_Atom*>(engineMessage.data());
    const auto* uiAtom = reinterpret_cast<const LV2_Atom*>(uiMessage.data());
    plugin->writeEventNextBlock(eventsInput, engineAtom, static_cast<uint32_t>(engineMessage.size()));
    plugin->writeEventNextBlock(eventsInput, uiAtom, static_cast<uint32_t>(uiMessage.size()));
    // The page sends the document's parameter values beside it, and the host writes them to
    // the control ports, which then agree with the document (the ports are the host's).
    EngineState sent;
    ASSERT_TRUE(parseEngineDocument(base64Decode(engineValue.c_str()), sent));
    for (uint32_t i = 0; i < kParameterCount; ++i)
        if (isHostParameter(i))
            plugin->setParameter(i, parameterValueOf(sent, i));
    BlockTransport stopped;
    stopped.playing = false;
    std::vector<MidiEventLine> events;
    plugin->process(stopped, events);

    const uint32_t bothEvents = static_cast<uint32_t>(2 * sizeof(int64_t) + lv2_atom_pad_size(engineMessage.size())
                                                      + lv2_atom_pad_size(uiMessage.size()));
    std::printf("event input minimum %u bytes; largest engine message %zu bytes, largest ui message %zu bytes, "
                "both as events %u bytes\n",
                declared, engineMessage.size(), uiMessage.size(), bothEvents);
    for (uint32_t size : plugin->eventsLeftOut())
        ADD_FAILURE() << "a state message of " << size << " bytes did not fit the event input of " << declared
                      << " bytes (the declared rsz:minimumSize) after the transport and the messages before it";

    // The plug-in took both: it saves the window settings as sent, and the engine document
    // it now holds is the page's, as the plug-in writes it.
    std::map<std::string, std::string> saved = plugin->savedStates();
    EXPECT_TRUE(saved["urn:distrho:ui"] == uiValue)
        << "the plug-in holds window settings of " << saved["urn:distrho:ui"].size() << " bytes, not the "
        << uiValue.size() << " sent";
    const std::string pageText = base64Decode(engineValue.c_str());
    EngineState expected;
    ASSERT_TRUE(parseEngineDocument(pageText, expected)) << "the plug-in's reader refuses the page's largest document";
    const std::string held = base64Decode(saved["urn:distrho:engine"].c_str());
    EXPECT_TRUE(held == writeEngineDocument(expected))
        << "the plug-in does not hold the engine document sent; it holds:\n"
        << held.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(Lv2, HostPlayback, testing::Values(HostFormat{"LV2", createLv2ForTest, true, false, true}),
                         hostFormatName);

} // namespace
} // namespace rotanova::hosts
