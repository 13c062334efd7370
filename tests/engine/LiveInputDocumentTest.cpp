// What notes played into the plug-in do: two global keys, read as flags, written only
// when set, so every document written without them keeps its bytes.

#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "ParsedDocument.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rotanova {
namespace {

using testing::kHeader;
using testing::parsed;

TEST(LiveInputDocument, KeysReadAsFlags)
{
    struct Case {
        const char* lines;
        uint8_t transpose;
        uint8_t restart;
    };
    // The value must be exactly "1". A second blank or a carriage return becomes part of it and
    // turns the flag off, and so does 2, although it is a number. The last line for a key wins, in
    // either direction, and the key's own case has to match.
    const Case cases[] = {
        {"", 0, 0},
        {"inputTranspose 1\n", 1, 0},
        {"inputRestart 1\n", 0, 1},
        {"inputRestart 1\ninputTranspose 1\n", 1, 1},
        {"inputTranspose 0\n", 0, 0},
        {"inputTranspose 2\n", 0, 0},
        {"inputTranspose yes\n", 0, 0},
        {"inputTranspose\n", 0, 0},
        {"inputTranspose  1\n", 0, 0},
        {"inputRestart 1\r\n", 0, 0},
        {"inputTranspose 1\ninputTranspose 0\n", 0, 0},
        {"inputRestart 0\ninputRestart 1\n", 0, 1},
        {"InputTranspose 1\ninputrestart 1\n", 0, 0},
        {"inputTranspose 1", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The tested lines come last so that the case without a final newline really ends the
        // document.
        auto s = parsed(kHeader + "channel 3\nring note=40 hits=3\n" + c.lines);
        EXPECT_EQ(s->inputTranspose, c.transpose);
        EXPECT_EQ(s->inputRestart, c.restart);
        EXPECT_EQ(s->channel, 3) << "the other lines still read";
        EXPECT_EQ(s->ringCount, 1) << "the other lines still read";
    }
}

// The order in the written text is fixed, transpose before restart, whatever order the lines had
// when they were read.
TEST(LiveInputDocument, WrittenAfterTheChannelOnlyWhenSetAndReadBack)
{
    struct Case {
        uint8_t transpose;
        uint8_t restart;
        const char* lines; // between the channel line and the swing line
    };
    const Case cases[] = {
        {0, 0, ""},
        {1, 0, "inputTranspose 1\n"},
        {0, 1, "inputRestart 1\n"},
        {1, 1, "inputTranspose 1\ninputRestart 1\n"},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<EngineState>();
        s->channel = 7;
        s->ringCount = 1;
        s->inputTranspose = c.transpose;
        s->inputRestart = c.restart;
        const std::string written = writeEngineDocument(*s);
        SCOPED_TRACE(written);
        // The search text spans both neighbouring lines. With both flags off, "channel 7" must be
        // followed directly by "swing 0", so a written "inputTranspose 0" would fail here.
        EXPECT_NE(written.find(std::string("\nchannel 7\n") + c.lines + "swing 0\n"), std::string::npos);
        auto back = parsed(written);
        EXPECT_EQ(back->inputTranspose, c.transpose);
        EXPECT_EQ(back->inputRestart, c.restart);
        EXPECT_EQ(writeEngineDocument(*back), written);
    }
}

// The default, the host tests' documents and the reader's seed corpus (the factory
// programs: tests/plugin/FactoryProgramTest.cpp): written again, none of them carries
// either key.
TEST(LiveInputDocument, ExistingDocumentsKeepTheirBytes)
{
    EXPECT_EQ(defaultEngineDocument().size(), 3358u);
    auto fresh = std::make_unique<EngineState>();
    EXPECT_EQ(fresh->inputTranspose, 0);
    EXPECT_EQ(fresh->inputRestart, 0);

    std::vector<std::pair<std::string, std::string>> documents;
    documents.emplace_back("default", defaultEngineDocument());
    const std::filesystem::path source = ROTANOVA_TEST_SOURCE_DIR;
    for (const auto& folder : {source / "hosts" / "documents", source / "fuzz" / "corpus" / "fuzz_engine_document"})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Binary mode keeps carriage returns, which matter to the reader: "drum 1\r" is not
            // the same as "drum 1".
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            documents.emplace_back(entry.path().filename().string(), bytes.str());
        }
    std::size_t checked = 0;
    for (const auto& [name, text] : documents) {
        SCOPED_TRACE(name);
        auto state = std::make_unique<EngineState>();
        // A document that sets one of the keys itself may rightly carry it when written again, and
        // one the parser refuses gives no state to write. Both are passed over and not counted.
        if (text.find("\ninput") != std::string::npos || !parseEngineDocument(text, *state))
            continue;
        ++checked;
        EXPECT_EQ(state->inputTranspose, 0);
        EXPECT_EQ(state->inputRestart, 0);
        const std::string written = writeEngineDocument(*state);
        EXPECT_EQ(written.find("input"), std::string::npos);
    }
    // The default document accounts for one of the ten, so at least nine files from the two
    // folders must have gone through. Otherwise empty folders, or files that were all skipped,
    // would let the test pass.
    EXPECT_GE(checked, 10u) << "the fixtures were not found";
}

} // namespace
} // namespace rotanova
