// The built CLAP module in a CLAP host of our own: descriptor, ports,
// parameters, presets, and the shared playback cases.

#include "Base64.hpp"
#include "ClapPlugin.hpp"
#include "DpfStateBlob.hpp"
#include "EngineDocument.hpp"
#include "FactoryPrograms.hpp"
#include "HostPlaybackCases.hpp"
#include "ParameterNames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace rotanova::hosts {
namespace {

std::shared_ptr<ClapModule> sharedModule()
{
    // Declared before the module because the module's initializer writes to it. Both are static:
    // the library is opened once for the tests in this program, and a failed open stays null and
    // is reported again on each call.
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

// The same factory behind the base class pointer, as the shared playback suite at the end receives
// it.
std::unique_ptr<HostedPlugin> createClapForTest() { return createClapPlugin(); }

TEST(ClapIdentity, DescriptorNamesTheGeneratorFromHalvornSound)
{
    std::shared_ptr<ClapModule> module = sharedModule();
    ASSERT_NE(module, nullptr);
    const auto descriptors = module->descriptors();
    // An assertion rather than an expectation, since element 0 is read next.
    ASSERT_EQ(descriptors.size(), 1u) << "plug-ins in the CLAP factory";
    const ClapDescriptor& d = descriptors[0];
    EXPECT_EQ(d.id, "sound.halvorn.rotanova");
    EXPECT_EQ(d.name, "Rotanova");
    EXPECT_EQ(d.vendor, "Halvorn Sound");
    EXPECT_EQ(d.version, "0.2.1");
    EXPECT_EQ(d.url, "https://halvorn-sound.example/");
    EXPECT_EQ(d.description, "Euclidean rhythm and melody generator (MIDI out), from Halvorn Sound");
    // Each feature is searched for, so the order of the list and further features do not matter.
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

// A host's preset browser indexes the presets inside the plug-in and loads them by key.
TEST(ClapPresets, DiscoveryListsEveryFactoryProgramInsideThePlugin)
{
    std::shared_ptr<ClapModule> module = sharedModule();
    ASSERT_NE(module, nullptr);
    std::vector<std::string> locations;
    std::string error;
    const std::vector<ClapPresetEntry> presets = module->presets(locations, error);
    EXPECT_EQ(error, "");
    // The indexer callback joins name, kind and location with bars; kind 1 with a null location
    // stands for the presets inside the plug-in.
    EXPECT_EQ(locations, std::vector<std::string>{"Rotanova|1|(null)"}) << "one location: inside the plug-in";
    ASSERT_EQ(presets.size(), factoryProgramCount());
    for (uint32_t i = 0; i < presets.size(); ++i) {
        const FactoryProgram& program = *factoryProgram(i);
        SCOPED_TRACE(program.name);
        EXPECT_EQ(presets[i].name, program.name);
        // The load key is the program's index in decimal, which is also what
        // ClapPlugin::loadProgram() sends.
        EXPECT_EQ(presets[i].loadKey, std::to_string(i));
        EXPECT_EQ(presets[i].pluginIds, std::vector<std::string>{"clap:sound.halvorn.rotanova"});
        EXPECT_EQ(presets[i].flags, 1u) << "factory content";
        EXPECT_EQ(presets[i].creators, std::vector<std::string>{"Halvorn Sound"});
        // The vectors are compared whole, so the order counts: kind first, then the group, which
        // is left out when the program has none.
        std::vector<std::string> features{program.kind};
        if (program.group[0] != '\0')
            features.push_back(program.group);
        EXPECT_EQ(presets[i].features, features);
    }
}

TEST(ClapPresets, LoadingAPresetSetsBothStatesAsTheProgramHasThem)
{
    auto plugin = createClapPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->activate(48000.0, 512);
    const uint32_t last = factoryProgramCount() - 1;
    // Kind 1 takes no location, so null is passed and the key alone picks the program.
    ASSERT_TRUE(plugin->loadPreset(1, nullptr, std::to_string(last).c_str()));
    const DpfStateContents saved = readDpfStateBlob(plugin->saveState());
    auto state = std::make_unique<EngineState>();
    ASSERT_TRUE(parseEngineDocument(factoryProgram(last)->engineDocument, *state));
    // The saved engine state is base64 and is decoded first. The program's document is parsed and
    // written again, so both sides are the writer's text and differences in layout do not count.
    EXPECT_EQ(base64Decode(saved.states.at("engine").c_str()), writeEngineDocument(*state));
    EXPECT_EQ(saved.states.at("ui"), factoryProgram(last)->uiState);
    // The blob keeps values as text. The cast gives "5" where std::to_string on the float would
    // give "5.000000".
    EXPECT_EQ(saved.parameters.at("ring1_hits"),
              std::to_string(static_cast<int>(factoryProgram(last)->parameterValues[4])));
}

TEST(ClapPresets, UnknownLocationsAndKeysLoadNothing)
{
    auto plugin = createClapPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->activate(48000.0, 512);
    // A refused load must leave the whole saved state byte for byte as it was, which is compared
    // after all the cases have run.
    const std::string before = plugin->saveState();
    // With N programs the keys run from 0 to N-1, so N itself is the first one that does not
    // exist.
    const std::string pastTheEnd = std::to_string(factoryProgramCount());
    struct Case {
        uint32_t kind;
        const char* location;
        const char* key;
    };
    // The first six rows spoil the key: past the end, no number, empty, null, trailing text,
    // negative. The last two keep the plain key "1" and spoil the location instead: another kind
    // with a path, and the plug-in kind with a location it should not have.
    const Case cases[] = {{1, nullptr, pastTheEnd.c_str()},
                          {1, nullptr, "x"},
                          {1, nullptr, ""},
                          {1, nullptr, nullptr},
                          {1, nullptr, "1x"},
                          {1, nullptr, "-1"},
                          {0, "/tmp/preset", "1"},
                          {1, "somewhere", "1"}};
    for (const Case& c : cases) {
        // A null key cannot be streamed as a C string, so the failure message gets a substitute.
        EXPECT_FALSE(plugin->loadPreset(c.kind, c.location, c.key)) << (c.key != nullptr ? c.key : "(null)");
    }
    EXPECT_EQ(plugin->saveState(), before);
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
    // The vector has one entry per port, holding its channel count: {2} is a single stereo port,
    // not two ports.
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
    // A row reads index, minimum, maximum, default: {2, -1, 2047, -1} is parameter 2, from -1 to
    // 2047, starting at -1.
    const struct {
        uint32_t index;
        double minimum, maximum, fallback;
    } cases[] = {{0, 0, 0.5, 0}, {1, 1, 16, 1},  {2, -1, 2047, -1}, {3, 0, 2, 0},
                 {4, 0, 64, 4},  {16, 0, 64, 2}, {18, 0, 63, 4},    {99, 0, 1, 0}};
    for (const auto& c : cases) {
        const ClapParameterInfo& p = parameters[c.index];
        SCOPED_TRACE(parameterName(c.index));
        // The test host sends a parameter's index as its CLAP id, so the two have to be equal for
        // its changes to reach the right parameter.
        EXPECT_EQ(p.id, c.index);
        EXPECT_EQ(p.name, parameterName(c.index));
        EXPECT_DOUBLE_EQ(p.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(p.maximum, c.maximum);
        EXPECT_DOUBLE_EQ(p.fallback, c.fallback);
        EXPECT_EQ((p.flags & CLAP_PARAM_IS_READONLY) != 0, isOutputParameter(c.index)) << "read-only flag";
    }
}

INSTANTIATE_TEST_SUITE_P(Clap, HostPlayback, testing::Values(HostFormat{"CLAP", createClapForTest, false, true}),
                         hostFormatName);

} // namespace
} // namespace rotanova::hosts
