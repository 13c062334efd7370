// The factory programs as the plug-in holds them: every page-written document reads back,
// loading a program sets both states and the parameters as the page would, and a later
// "engine" or "ui" write, or a later program, wins over an earlier one.

#include "Base64.hpp"
#include "EngineDocument.hpp"
#include "FactoryProgramStates.hpp"
#include "FactoryPrograms.hpp"
#include "RotanovaEngine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace rotanova {
namespace {

std::string rewritten(const char* document)
{
    auto state = std::make_unique<EngineState>();
    EXPECT_TRUE(parseEngineDocument(document, *state));
    return writeEngineDocument(*state);
}

std::string engineDocumentOf(const RotanovaEngine& engine) { return base64Decode(engine.getState("engine").c_str()); }

uint32_t programNamed(const char* name)
{
    for (uint32_t i = 0; i < factoryProgramCount(); ++i)
        if (std::strcmp(factoryProgram(i)->name, name) == 0)
            return i;
    ADD_FAILURE() << "no factory program named " << name;
    return 0;
}

TEST(FactoryPrograms, DefaultThenEveryDrumThenEveryMelodicPresetOfTheLibrary)
{
    ASSERT_EQ(factoryProgramCount(), 1u + 32u + 23u);
    EXPECT_STREQ(factoryProgram(0)->name, "Default");
    EXPECT_STREQ(factoryProgram(0)->kind, "default");
    EXPECT_STREQ(factoryProgram(1)->name, "Four on the Floor");
    EXPECT_STREQ(factoryProgram(1)->group, "House & Techno");
    EXPECT_STREQ(factoryProgram(30)->name, "Breakdown");
    EXPECT_STREQ(factoryProgram(32)->name, "Half time");
    EXPECT_STREQ(factoryProgram(32)->group, "Rates");
    EXPECT_STREQ(factoryProgram(33)->name, "Arpeggio");
    EXPECT_STREQ(factoryProgram(33)->kind, "melodic");
    EXPECT_STREQ(factoryProgram(55)->name, "Hook");
    EXPECT_EQ(factoryProgram(56), nullptr);
    std::set<std::string> names;
    for (uint32_t i = 0; i < factoryProgramCount(); ++i)
        names.insert(factoryProgram(i)->name);
    EXPECT_EQ(names.size(), factoryProgramCount()) << "program names are unique";
}

TEST(FactoryPrograms, EveryDocumentReadsBackAndEveryUiStateIsTheSettingsDocument)
{
    for (uint32_t i = 0; i < factoryProgramCount(); ++i) {
        const FactoryProgram& program = *factoryProgram(i);
        SCOPED_TRACE(program.name);
        auto state = std::make_unique<EngineState>();
        ASSERT_TRUE(parseEngineDocument(program.engineDocument, *state));
        EXPECT_GT(state->ringCount, 0);
        EXPECT_EQ(state->drum, std::strcmp(program.kind, "melodic") == 0 ? 0 : 1);
        const std::string settings = base64Decode(program.uiState);
        EXPECT_EQ(settings.rfind("{\"version\":1,", 0), 0u) << settings.substr(0, 40);
    }
}

// Written again by the plug-in, a program's document gains none of the items that came
// after it (a ring's channel, controller and rate, the notes played in), and every ring line
// without a rate (the rate presets' rings have one) still ends with its played item: a program
// loaded in a host keeps its bytes.
TEST(FactoryPrograms, WrittenAgainEveryDocumentGainsNoLaterItems)
{
    for (uint32_t i = 0; i < factoryProgramCount(); ++i) {
        const std::string document = factoryProgram(i)->engineDocument;
        SCOPED_TRACE(factoryProgram(i)->name);
        const std::string written = rewritten(document.c_str());
        for (const char* key : {" channel=", " cc=", " ccRest=", " rate=", "\ninput"})
            if (document.find(key) == std::string::npos)
                EXPECT_EQ(written.find(key), std::string::npos) << key;
        std::istringstream lines(written);
        // A ring line ends with its played item, unless later items follow it.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("ring ", 0) == 0 && line.find(" rate=") == std::string::npos)
                EXPECT_NE(line.find(" played=", line.rfind(' ')), std::string::npos) << line;
    }
}

TEST(FactoryPrograms, TheDefaultProgramPlaysTheBuiltInDefault)
{
    RotanovaEngine engine;
    EXPECT_EQ(rewritten(factoryProgram(0)->engineDocument), engineDocumentOf(engine));
}

TEST(FactoryPrograms, LoadingSetsBothStatesAndTheParametersAtOnce)
{
    prepareFactoryProgramStates();
    for (uint32_t i = 0; i < factoryProgramCount(); ++i) {
        const FactoryProgram& program = *factoryProgram(i);
        SCOPED_TRACE(program.name);
        RotanovaEngine engine;
        engine.setState("ui", "earlier settings");
        engine.loadProgram(i);
        // Before any block: what a host saves or reads back right after the load.
        EXPECT_EQ(engineDocumentOf(engine), rewritten(program.engineDocument));
        EXPECT_EQ(engine.getState("ui"), program.uiState);
        for (uint32_t p = 0; p < kFactoryProgramParameters; ++p) {
            if (p == 2 || p == 3)
                continue;
            EXPECT_EQ(engine.parameterValue(p), program.parameterValues[p]) << "parameter " << p;
        }
        engine.takeOverState();
        EXPECT_EQ(writeEngineDocument(engine.liveState()), rewritten(program.engineDocument));
        for (uint32_t p = 0; p < kFactoryProgramParameters; ++p) {
            if (p != 2 && p != 3)
                EXPECT_EQ(engine.parameterValue(p), program.parameterValues[p])
                    << "parameter " << p << " after the block";
        }
    }
}

TEST(FactoryPrograms, TheLaterOfAProgramAndAStateWriteWins)
{
    prepareFactoryProgramStates();
    const uint32_t breakbeat = programNamed("Breakbeat");
    const uint32_t hook = programNamed("Hook");
    const std::string own = "rotanova 1\nring note=40 hits=3 steps=8\n";

    RotanovaEngine documentLast;
    documentLast.loadProgram(breakbeat);
    documentLast.setState("engine", base64Encode(own).c_str());
    documentLast.setState("ui", "edited");
    documentLast.takeOverState();
    EXPECT_EQ(engineDocumentOf(documentLast), rewritten(own.c_str()));
    EXPECT_EQ(documentLast.getState("ui"), "edited");
    EXPECT_EQ(documentLast.liveState().rings[0].note, 40);

    RotanovaEngine programLast;
    programLast.setState("engine", base64Encode(own).c_str());
    programLast.setState("ui", "edited");
    programLast.loadProgram(breakbeat);
    programLast.loadProgram(hook);
    programLast.takeOverState();
    EXPECT_EQ(engineDocumentOf(programLast), rewritten(factoryProgram(hook)->engineDocument));
    EXPECT_EQ(programLast.getState("ui"), factoryProgram(hook)->uiState);
    EXPECT_EQ(writeEngineDocument(programLast.liveState()), rewritten(factoryProgram(hook)->engineDocument));
}

TEST(FactoryPrograms, AnIndexPastTheEndChangesNothing)
{
    RotanovaEngine engine;
    const std::string before = engine.getState("engine");
    engine.loadProgram(factoryProgramCount());
    engine.loadProgram(0xFFFFFFFFu);
    EXPECT_EQ(engine.getState("engine"), before);
    EXPECT_EQ(engine.getState("ui"), "");
}

// Hosts may load programs while another thread holds the state lock (a state read): a
// load then waits for nothing, and whichever thread next holds the lock settles it, so
// the last program loaded is the one that plays.
TEST(FactoryPrograms, LoadsRacingStateReadsEndWithTheLastProgram)
{
    prepareFactoryProgramStates();
    const uint32_t hook = programNamed("Hook");
    RotanovaEngine engine;
    std::atomic<bool> go{false};
    std::thread reader([&] {
        while (!go.load()) { }
        for (int i = 0; i < 2000; ++i)
            (void)engine.getState("engine");
    });
    go.store(true);
    for (int i = 0; i < 400; ++i) {
        engine.loadProgram(i % 2 == 0 ? 0 : hook);
        engine.takeOverState();
    }
    engine.loadProgram(hook);
    reader.join();
    engine.takeOverState();
    EXPECT_EQ(writeEngineDocument(engine.liveState()), rewritten(factoryProgram(hook)->engineDocument));
    EXPECT_EQ(engineDocumentOf(engine), rewritten(factoryProgram(hook)->engineDocument));
}

} // namespace
} // namespace rotanova
