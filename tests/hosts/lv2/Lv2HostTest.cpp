// The built LV2 bundle through lilv: ports as lilv reads them, instantiation
// with the features the plug-in requires, and the shared playback cases.

#include "HostPlaybackCases.hpp"
#include "Lv2Plugin.hpp"
#include "ParameterNames.hpp"

#include <gtest/gtest.h>

#include <cmath>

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

std::unique_ptr<HostedPlugin> createLv2ForTest()
{
    return createLv2Plugin();
}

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

INSTANTIATE_TEST_SUITE_P(Lv2, HostPlayback, testing::Values(HostFormat{"LV2", createLv2ForTest, true}), hostFormatName);

} // namespace
} // namespace rotanova::hosts
