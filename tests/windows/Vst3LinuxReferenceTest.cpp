// The Windows module, loaded by the VST3 test host under Wine, plays every case of
// linux-render-cases.txt with the same notes, velocities and frames as rotanova-render
// built for Linux.

#include "EventComparison.hpp"
#include "Playback.hpp"
#include "RenderReference.hpp"
#include "Vst3Plugin.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <sstream>

#ifndef ROTANOVA_LINUX_REFERENCES
// An empty path makes the test skip itself, so the program still builds and runs without the Linux
// renders.
#define ROTANOVA_LINUX_REFERENCES ""
#endif

namespace rotanova::hosts {
namespace {

// One line of the case file. The name also picks the expected events, "<name>.events" in the
// references folder.
struct ReferenceCase {
    std::string name;
    std::string document; // "-": the built-in default
    PlaybackSettings settings;
};

// Fields are separated by whitespace in the order read below, as in "plain - 120 48000 512 0 4":
// the default document at tempo 120. A bad line is reported as a failure and left out, while the
// others still run. A file that can't be opened gives an empty list, which the caller refuses.
std::vector<ReferenceCase> readCases(const std::string& path)
{
    std::vector<ReferenceCase> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // The classic locale reads "." as the decimal point whatever the global locale is. It must
        // be set before the numbers are extracted.
        fields.imbue(std::locale::classic());
        ReferenceCase c;
        fields >> c.name >> c.document >> c.settings.tempo >> c.settings.sampleRate >> c.settings.block
            >> c.settings.startBeat >> c.settings.bars;
        // Once one extraction fails the rest do nothing, so this single check covers all seven
        // fields.
        if (fields)
            cases.push_back(c);
        else
            ADD_FAILURE() << "unreadable case in " << path << ": " << line;
    }
    return cases;
}

TEST(Vst3UnderWine, PlaysAsTheLinuxRenderPlays)
{
    const std::string references = ROTANOVA_LINUX_REFERENCES;
    if (references.empty())
        GTEST_SKIP() << "built without a Linux rotanova-render (ROTANOVA_LINUX_RENDER)";
    const std::vector<ReferenceCase> cases = readCases(ROTANOVA_LINUX_REFERENCE_CASES);
    ASSERT_FALSE(cases.empty());

    std::string error;
    std::shared_ptr<Vst3Module> module = Vst3Module::open(vst3BundlePath(), error);
    ASSERT_NE(module, nullptr) << error;
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plugin for each case keeps one case's document and playing state out of the next.
        // Only the module is shared.
        std::unique_ptr<Vst3Plugin> plugin = Vst3Plugin::create(module, error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->activate(c.settings.sampleRate, 4096);
        if (c.document != "-") {
            const std::string text = readTextFile(fixtureDocumentPath(c.document));
            ASSERT_FALSE(text.empty()) << "cannot read " << c.document;
            ASSERT_TRUE(plugin->loadEngineDocument(text));
        }
        Playback playback(*plugin, c.settings);
        playback.play(framesOf(c.settings, c.settings.bars));
        playback.stop(); // the render ends with the transport stopping

        std::vector<MidiEventLine> expected;
        ASSERT_TRUE(readEventLinesFromFile(references + "/" + c.name + ".events", expected, error)) << error;
        // Without this, a plugin that plays nothing would agree with an empty reference.
        ASSERT_FALSE(expected.empty()) << "the Linux render played nothing";
        const std::string difference
            = compareEvents("Windows VST3 against the Linux render, " + c.name, expected, playback.events());
        // A difference lets the remaining cases run, whereas the ASSERTs above end the whole test
        // at the first failing case.
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

} // namespace
} // namespace rotanova::hosts
