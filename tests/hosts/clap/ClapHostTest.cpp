// The built CLAP module in a CLAP host of our own: descriptor, ports,
// parameters, and the shared playback cases.

#include "ClapPlugin.hpp"
#include "HostPlaybackCases.hpp"
#include "ParameterNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rotanova::hosts {
namespace {

std::shared_ptr<ClapModule> sharedModule()
{
    static std::string error;
    static std::shared_ptr<ClapModule> module = ClapModule::open(clapModulePath(), error);
    if (module == nullptr)
        ADD_FAILURE() << "cannot load " << clapModulePath() << ": " << error;
    return module;
}

std::unique_ptr<ClapPlugin> createClapPlugin()
{
    std::shared_ptr<ClapModule> module = sharedModule();
    if (module == nullptr)
        return nullptr;
    std::string error;
    std::unique_ptr<ClapPlugin> plugin = ClapPlugin::create(module, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "CLAP host could not create the plug-in: " << error;
    return plugin;
}

std::unique_ptr<HostedPlugin> createClapForTest()
{
    return createClapPlugin();
}

TEST(ClapIdentity, DescriptorNamesTheGeneratorFromHalvornSound)
{
    std::shared_ptr<ClapModule> module = sharedModule();
    ASSERT_NE(module, nullptr);
    const auto descriptors = module->descriptors();
    ASSERT_EQ(descriptors.size(), 1u) << "plug-ins in the CLAP factory";
    const ClapDescriptor& d = descriptors[0];
    EXPECT_EQ(d.id, "sound.halvorn.rotanova");
    EXPECT_EQ(d.name, "Rotanova");
    EXPECT_EQ(d.vendor, "Halvorn Sound");
    EXPECT_EQ(d.version, "0.2.1");
    EXPECT_EQ(d.url, "https://halvorn-sound.example/");
    EXPECT_EQ(d.description, "Euclidean rhythm and melody generator (MIDI out), from Halvorn Sound");
    for (const char* feature : {"instrument", "note-effect"})
        EXPECT_NE(std::find(d.features.begin(), d.features.end(), feature), d.features.end())
            << "feature \"" << feature << "\" missing";
}

TEST(ClapIdentity, AnInstanceCarriesTheFactoryDescriptor)
{
    auto plugin = createClapPlugin();
    ASSERT_NE(plugin, nullptr);
    const ClapDescriptor d = plugin->descriptor();
    EXPECT_EQ(d.id, "sound.halvorn.rotanova");
    EXPECT_EQ(d.version, "0.2.1");
    EXPECT_EQ(d.url, "https://halvorn-sound.example/");
}

TEST(ClapIdentity, ModuleExportsOneEntry)
{
    std::shared_ptr<ClapModule> module = sharedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->symbol("rotanovaFrameworkClapEntry"), nullptr) << "the framework's own entry is exported too";
}

TEST(ClapIdentity, PortsAreTwoSilentOutputsAndOneNotePortEachWay)
{
    auto plugin = createClapPlugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->audioPorts(true).empty()) << "audio input ports";
    EXPECT_EQ(plugin->audioPorts(false), std::vector<uint32_t>{2}) << "audio output ports and their channels";
    EXPECT_EQ(plugin->notePorts(true), 1u) << "note input ports";
    EXPECT_EQ(plugin->notePorts(false), 1u) << "note output ports";
}

TEST(ClapIdentity, ParametersCarryNamesRangesAndDefaults)
{
    auto plugin = createClapPlugin();
    ASSERT_NE(plugin, nullptr);
    const auto parameters = plugin->parameters();
    ASSERT_EQ(parameters.size(), kParameterCount);
    const struct {
        uint32_t index;
        double minimum, maximum, fallback;
    } cases[] = {{0, 0, 0.5, 0}, {1, 1, 16, 1}, {2, -1, 2047, -1}, {3, 0, 2, 0},
                 {4, 0, 64, 4},  {16, 0, 64, 2}, {18, 0, 63, 4},    {99, 0, 1, 0}};
    for (const auto& c : cases) {
        const ClapParameterInfo& p = parameters[c.index];
        SCOPED_TRACE(parameterName(c.index));
        EXPECT_EQ(p.id, c.index);
        EXPECT_EQ(p.name, parameterName(c.index));
        EXPECT_DOUBLE_EQ(p.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(p.maximum, c.maximum);
        EXPECT_DOUBLE_EQ(p.fallback, c.fallback);
        EXPECT_EQ((p.flags & CLAP_PARAM_IS_READONLY) != 0, isOutputParameter(c.index)) << "read-only flag";
    }
}

INSTANTIATE_TEST_SUITE_P(Clap, HostPlayback, testing::Values(HostFormat{"CLAP", createClapForTest, false, true}), hostFormatName);

} // namespace
} // namespace rotanova::hosts
