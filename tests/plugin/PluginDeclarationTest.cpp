// What the plug-in declares to the framework, read the way every format reads it: the
// plug-in object created through the framework's own exporter. This file is compiled
// with another maker's address than the build's (see tests/CMakeLists.txt): the LV2
// URI, which hosts store in sessions, must not follow it.

#define DISTRHO_PLUGIN_TARGET_STATIC 1
#include "DistrhoPluginMain.cpp"

#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"

#include <gtest/gtest.h>

namespace {

using DISTRHO_NAMESPACE::PluginExporter;

// The exporter's callbacks; nothing here runs the plug-in.
bool writeMidi(void*, const DISTRHO_NAMESPACE::MidiEvent&) { return true; }
bool requestParameterValueChange(void*, uint32_t, float) { return true; }
bool updateStateValue(void*, const char*, const char*) { return true; }

PluginExporter makePlugin()
{
    DISTRHO_NAMESPACE::d_nextBufferSize = 512;
    DISTRHO_NAMESPACE::d_nextSampleRate = 48000.0;
    return PluginExporter(nullptr, writeMidi, requestParameterValueChange, updateStateValue);
}

TEST(PluginDeclaration, TheEngineStateDefaultsToTheBuiltInDocumentInBase64)
{
    const PluginExporter plugin = makePlugin();
    ASSERT_GE(plugin.getStateCount(), 1u);
    EXPECT_STREQ(plugin.getStateKey(0).buffer(), "engine");
    const std::string expected = rotanova::base64Encode(rotanova::defaultEngineDocument());
    EXPECT_EQ(expected.size(), 4480u);
    const std::string declared = plugin.getStateDefaultValue(0).buffer();
    EXPECT_TRUE(declared == expected) << "declared " << declared.size()
                                      << " characters: " << rotanova::base64Decode(declared.c_str()).substr(0, 300);
    for (uint32_t index = 1; index < plugin.getStateCount(); ++index)
        EXPECT_STREQ(plugin.getStateDefaultValue(index).buffer(), "") << plugin.getStateKey(index).buffer();
}

TEST(PluginDeclaration, TheLv2UriStaysWhateverTheMakersAddress)
{
    EXPECT_STREQ(ROTANOVA_MAKER_SITE, "https://elsewhere.example/") << "compiled with another address";
    EXPECT_STREQ(DISTRHO_PLUGIN_URI, "https://halvorn-sound.example/plugins/rotanova");
}

} // namespace
