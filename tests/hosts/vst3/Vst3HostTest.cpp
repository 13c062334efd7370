// The built VST3 bundle in a VST3 host of our own: identity, buses, parameters,
// states, and the shared playback cases.

#include "Base64.hpp"
#include "DpfStateBlob.hpp"
#include "HostPlaybackCases.hpp"
#include "ParameterNames.hpp"
#include "FactoryPrograms.hpp"
#include "Vst3Plugin.hpp"

#include <gtest/gtest.h>

namespace rotanova::hosts {
namespace {

// The bundle is opened once, on the first call, and shared by later tests. A failed open is not
// retried: the static keeps the null and the error text, so each later call reports the same
// failure.
std::shared_ptr<Vst3Module> sharedModule()
{
    static std::string error;
    static std::shared_ptr<Vst3Module> module = Vst3Module::open(vst3BundlePath(), error);
    if (module == nullptr)
        ADD_FAILURE() << "cannot load " << vst3BundlePath() << ": " << error;
    return module;
}

// Each call makes a fresh instance, so tests share the loaded module but no plug-in state. On
// failure it records the reason and returns null, and callers must check before use.
std::unique_ptr<Vst3Plugin> createVst3Plugin()
{
    std::shared_ptr<Vst3Module> module = sharedModule();
    if (module == nullptr)
        return nullptr;
    std::string error;
    std::unique_ptr<Vst3Plugin> plugin = Vst3Plugin::create(module, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "VST3 host could not create the plug-in: " << error;
    return plugin;
}

// Gives the shared playback cases a creator that returns the format-neutral base type.
std::unique_ptr<HostedPlugin> createVst3ForTest() { return createVst3Plugin(); }

TEST(Vst3Identity, FactoryListsOneInstrumentGeneratorFromHalvornSound)
{
    std::shared_ptr<Vst3Module> module = sharedModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->vendor, "Halvorn Sound") << "factory vendor";
    // Counting the matches keeps the test from passing when the loop finds no audio class at all.
    int audioClasses = 0;
    for (const Vst3ClassInfo& c : module->classes) {
        if (c.category != "Audio Module Class")
            continue;
        ++audioClasses;
        EXPECT_EQ(c.name, "Rotanova") << "class name";
        EXPECT_EQ(c.subCategories, "Instrument|Generator") << "class sub-categories";
        EXPECT_EQ(c.vendor, "Halvorn Sound") << "class vendor";
        // A literal, so it must be changed together with the plug-in's version.
        EXPECT_EQ(c.version, "0.2.1") << "class version";
    }
    EXPECT_EQ(audioClasses, 1) << "audio module classes in the factory";
}

TEST(Vst3Identity, BusesAreTwoSilentOutputsAndOneMidiBusEachWay)
{
    auto plugin = createVst3Plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->buses(V3_AUDIO, V3_INPUT).empty()) << "audio input buses";
    const auto outputs = plugin->buses(V3_AUDIO, V3_OUTPUT);
    ASSERT_EQ(outputs.size(), 1u) << "audio output buses";
    EXPECT_EQ(outputs[0].channels, 2) << "channels of the audio output bus";
    EXPECT_EQ(plugin->buses(V3_EVENT, V3_INPUT).size(), 1u) << "event input buses";
    EXPECT_EQ(plugin->buses(V3_EVENT, V3_OUTPUT).size(), 1u) << "event output buses";

    // The outputs stay silent while notes play.
    plugin->activate(48000.0, 512);
    // The silence check looks at the last block, so a block must be processed first. Requiring
    // events from it shows that the plug-in was really playing when its outputs were silent.
    std::vector<MidiEventLine> events;
    BlockTransport transport;
    plugin->process(transport, events);
    EXPECT_FALSE(events.empty()) << "the first block at beat 0 plays the default's first step";
    EXPECT_TRUE(plugin->lastBlockWasSilent(transport.frames)) << "audio outputs must be silent";
}

TEST(Vst3Identity, ControllerListsEveryParameterWithItsDefault)
{
    auto plugin = createVst3Plugin();
    ASSERT_NE(plugin, nullptr);
    const auto parameters = plugin->parameters();
    struct Expected {
        uint32_t index;
        double plainDefault;
        bool readOnly;
    };
    // Plug-in parameter index, default in plain units, and whether the host may only read it.
    const Expected cases[] = {
        {0, 0.0, false}, {1, 1.0, false},  {2, -1.0, true},  {3, 0.0, true},   {4, 4.0, false},  {5, 16.0, false},
        {7, 1.0, false}, {16, 2.0, false}, {18, 4.0, false}, {40, 8.0, false}, {99, 0.0, false},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(parameterName(e.index));
        const Vst3ParameterInfo* info = nullptr;
        // Matched by the host-side id, so the order in which the controller lists its parameters
        // does not matter.
        for (const Vst3ParameterInfo& p : parameters)
            if (p.id == plugin->parameterId(e.index))
                info = &p;
        ASSERT_NE(info, nullptr);
        // The controller reports defaults normalised, so they are converted back to plain units
        // first: index 5 must come out as 16, within 1e-4 for rounding.
        EXPECT_NEAR(plugin->plainValue(e.index, info->defaultNormalised), e.plainDefault, 1e-4) << "default";
        // Masks out one bit, so other flags may be set without failing the test.
        EXPECT_EQ((info->flags & V3_PARAM_READ_ONLY) != 0, e.readOnly) << "read-only flag";
    }
}

// Hosts show the program-change parameter as the plug-in's program list.
TEST(Vst3Programs, ProgramListNamesEveryFactoryProgramInOrder)
{
    auto plugin = createVst3Plugin();
    ASSERT_NE(plugin, nullptr);
    // Built from the factory table itself, so a new program needs no change here. The vector
    // comparison checks count, order and spelling together.
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < factoryProgramCount(); ++i)
        expected.push_back(factoryProgram(i)->asciiName); // the wrapper passes on ASCII only
    EXPECT_EQ(plugin->programNames(), expected);
}

TEST(Vst3States, SavedStateCarriesTheEngineDocument)
{
    auto plugin = createVst3Plugin();
    ASSERT_NE(plugin, nullptr);
    const DpfStateContents contents = readDpfStateBlob(plugin->saveState());
    // Must stop the test here, because at("engine") below throws when the key is missing.
    ASSERT_EQ(contents.states.count("engine"), 1u) << "the saved state holds no \"engine\" value";
    const std::string document = rotanova::base64Decode(contents.states.at("engine").c_str());
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(document.rfind("rotanova 1\n", 0), 0u) << "the saved engine value is no engine document: " << document;
    size_t rings = 0;
    // The leading newline limits matches to line starts, and the header line's own newline lets a
    // ring on the second line count. Searching again from `at + 1` steps past the match just
    // found.
    for (size_t at = document.find("\nring "); at != std::string::npos; at = document.find("\nring ", at + 1))
        ++rings;
    EXPECT_EQ(rings, 16u) << "ring lines in the saved default document";
    EXPECT_EQ(contents.parameters.count("ring1_hits"), 1u) << "the saved state holds no ring1_hits";
}

// Runs the shared playback cases against this format, with createVst3ForTest supplying the
// plug-in.
INSTANTIATE_TEST_SUITE_P(Vst3, HostPlayback, testing::Values(HostFormat{"VST3", createVst3ForTest, false, true}),
                         hostFormatName);

} // namespace
} // namespace rotanova::hosts
