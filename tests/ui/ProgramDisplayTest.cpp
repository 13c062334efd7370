// A factory program loaded by the host reaches an open page as the page's own preset does:
// the program's parameter values first (the page lays the host's values over its settings),
// then its "ui" state. Before the page has started, the framework's own start-up hand-over
// carries the program, so nothing is sent twice.

#include "EditorHarness.hpp"
#include "FactoryPrograms.hpp"
#include "PageCalls.hpp"
#include "TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace rotanova {
namespace {

using testing::EditorHarness;
using testing::TemporaryFolder;

std::vector<std::string> expectedCalls(uint32_t index)
{
    const FactoryProgram& program = *factoryProgram(index);
    std::vector<std::string> calls;
    for (uint32_t p = 0; p < kFactoryProgramParameters; ++p)
        if (p != 2 && p != 3)
            calls.push_back(parameterChangedCall(p, program.parameterValues[p]));
    calls.push_back(stateChangedCall("ui", program.uiState));
    return calls;
}

class ProgramDisplay : public ::testing::Test {
protected:
    void startPage()
    {
        editor.post("plugin hello");
        editor.tick();
        editor.takeScripts();
        editor.view()->history.clear();
    }
    TemporaryFolder folder;
    EditorHarness editor;
};

TEST_F(ProgramDisplay, ALoadedProgramSendsItsValuesThenItsSettings)
{
    startPage();
    const uint32_t last = factoryProgramCount() - 1;
    editor.ui->programLoaded(last);
    EXPECT_EQ(editor.takeScripts(), expectedCalls(last));
    editor.ui->programLoaded(factoryProgramCount()); // past the end
    EXPECT_TRUE(editor.takeScripts().empty());
}

TEST_F(ProgramDisplay, APresetStateFromTheHostBringsItsValuesFirst)
{
    startPage();
    editor.ui->stateChanged("ui", factoryProgram(1)->uiState);
    EXPECT_EQ(editor.takeScripts(), expectedCalls(1));
    editor.ui->stateChanged("ui", "eyJ2IjoxfQ==");
    EXPECT_EQ(editor.takeScripts(), std::vector<std::string>{stateChangedCall("ui", "eyJ2IjoxfQ==")});
}

TEST_F(ProgramDisplay, BeforeThePageStartsOnlyTheFrameworksHandOverCounts)
{
    editor.ui->programLoaded(2);
    EXPECT_TRUE(editor.takeScripts().empty());
    editor.ui->stateChanged("ui", "eyJ2IjoxfQ==");
    editor.post("plugin hello");
    editor.tick();
    // The page gets the window storage, then the host's "ui" state, then the start event.
    const std::vector<std::string> scripts = editor.takeScripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[1], stateChangedCall("ui", "eyJ2IjoxfQ=="));
}

} // namespace
} // namespace rotanova
