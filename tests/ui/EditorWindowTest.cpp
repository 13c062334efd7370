// The editor window itself: its size, its web view, and what it passes to the page
// outside the "plugin" messages (parameter values, at the page's start and in the resend
// passes).

#include "Base64.hpp"
#include "EditorHarness.hpp"
#include "PageCalls.hpp"
#include "platform/Platform.hpp"
#include "TemporaryFolder.hpp"
#include "WindowStorage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace rotanova {
namespace {

using testing::EditorHarness;
using testing::TemporaryFolder;

// The exact script expected for one parameter value. The value is passed as text, so the tests
// also pin its six decimals; the typeof guard lets the script run in a page that has not defined
// the function yet.
std::string parameterCall(unsigned index, const char* value)
{
    return "typeof(parameterChanged) === 'function' && parameterChanged(" + std::to_string(index) + "," + value + ")";
}

TEST(EditorWindow, Asks1100By820LogicalPixelsTimesTheDisplayScale)
{
    struct Case {
        double scale;
        unsigned width, height;
    };
    // The last case shows that fractions are cut, not rounded: 1100 * 1.2345 = 1357.95 gives 1357,
    // and 820 * 1.2345 = 1012.29 gives 1012.
    const Case cases[]
        = {{1.0, 1100, 820}, {1.5, 1650, 1230}, {2.0, 2200, 1640}, {1.25, 1375, 1025}, {1.2345, 1357, 1012}};
    for (const Case& c : cases) {
        // Set before the harness, whose constructor creates the editor, and put back right after
        // it so that later editors open at scale 1.
        DISTRHO::nextScaleFactor = c.scale;
        EditorHarness editor;
        DISTRHO::nextScaleFactor = 1.0;
        EXPECT_EQ(editor.ui->getWidth(), c.width) << c.scale;
        EXPECT_EQ(editor.ui->getHeight(), c.height) << c.scale;
        EXPECT_EQ(editor.view()->options.width, c.width);
        EXPECT_EQ(editor.view()->options.height, c.height);
    }
}

TEST(EditorWindow, OpensTheEmbeddedPageWithTheBridgeScriptsInItsWindow)
{
    TemporaryFolder folder;
    EditorHarness editor;
    TestWebView* view = editor.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->options.parentWindow, editor.ui->getWindow().getNativeWindowHandle());
    std::vector<std::string> scripts = pageBridgeScripts();
    scripts.push_back("window.rotanovaPlatform = 'linux';");
    scripts.push_back("window.rotanovaWindowStorage = '';");
    // Comparing the whole list pins the order too: the bridge scripts first, then the platform,
    // then the window storage.
    EXPECT_EQ(view->options.initialScripts, scripts);
    EXPECT_EQ(view->options.url, "data:text/html;charset=utf-8;base64,PHA+dGVzdDwvcD4=");
    EXPECT_TRUE(view->scripts.empty());
}

TEST(EditorWindow, StartsTheWebViewAsTheEditorIsMadeWithoutWaitingForAnIdleTick)
{
    TemporaryFolder folder;
    // Made without EditorHarness, whose constructor already ticks once and would hide a view that
    // is created only on the first idle call.
    std::unique_ptr<DISTRHO::UI> ui(DISTRHO::createUI());
    TestWebView* view = TestWebView::forWindow(ui->getWindow().getNativeWindowHandle());
    ASSERT_NE(view, nullptr);
    std::vector<std::string> scripts = pageBridgeScripts();
    scripts.push_back("window.rotanovaPlatform = 'linux';");
    scripts.push_back("window.rotanovaWindowStorage = '';");
    EXPECT_EQ(view->options.initialScripts, scripts);
}

// The page lays out its stored look and size before its first picture: the window storage
// is in the page before its own script runs, as the "windowStorage" event carries it, and the
// event still follows its hello (another editor may have written the file in between).
TEST(EditorWindow, HandsTheStoredWindowStorageToThePageBeforeItsScriptRuns)
{
    TemporaryFolder folder;
    const std::string settings = platform::userSettingsFolder();
    // Stops the test before it writes anything if the settings folder is not the temporary one.
    ASSERT_EQ(settings, folder.settingsFolder());
    ASSERT_TRUE(storeWindowEntry(settings, "rotanovaWindowScale", "0.9"));
    const std::string stored = formatWindowStorage(loadWindowStorage(settings));
    EditorHarness editor;
    ASSERT_NE(editor.view(), nullptr);
    // The window storage is the last initial script, so back() picks it out.
    EXPECT_EQ(editor.view()->options.initialScripts.back(),
              "window.rotanovaWindowStorage = '" + base64Encode(stored) + "';");

    // Changes the file while the editor is open. The event after the hello must carry this entry
    // as well, so an editor that repeated what it read at opening would fail here.
    ASSERT_TRUE(storeWindowEntry(settings, "kestroveEuclidMore", "1"));
    editor.post("plugin hello");
    editor.tick();
    const std::vector<std::string> scripts = editor.takeScripts();
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(scripts[0],
              "typeof(stateChanged) === 'function' && stateChanged('windowStorage','"
                  + base64Encode(formatWindowStorage(loadWindowStorage(settings))) + "')");
}

TEST(EditorWindow, WithoutAWebViewStaysEmptyAndKeepsWorking)
{
    TemporaryFolder folder;
    // The flag is shared by all views, so it is on only while the harness creates this editor and
    // runs its first tick.
    TestWebView::failCreation = true;
    EditorHarness editor;
    TestWebView::failCreation = false;
    EXPECT_EQ(editor.view(), nullptr);
    editor.ui->parameterChanged(3, 1.0f);
    editor.ui->stateChanged("ui", "eyJ2IjoxfQ==");
    editor.ui->sampleRateChanged(44100);
    // Enough ticks to pass every resend of the value set above, which must also cope with having
    // no view.
    editor.tick(100);
    EXPECT_TRUE(DISTRHO::frameworkCalls().empty());
    EXPECT_EQ(DISTRHO::loggedLines().size(), 1u); // that the view is missing, once
}

TEST(EditorWindow, PassesEveryParameterChangeAndTheSampleRate)
{
    EditorHarness editor;
    editor.ui->parameterChanged(2, 12.5f); // an output (playhead) too
    editor.ui->parameterChanged(700, 1.0f);
    editor.ui->sampleRateChanged(48000);
    // No tick comes between the changes and this check: values go to the page at once and in the
    // order they arrived.
    EXPECT_EQ(editor.takeScripts(),
              (std::vector<std::string>{
                  parameterCall(2, "12.500000"),
                  parameterCall(700, "1.000000"),
                  "typeof(sampleRateChanged) === 'function' && sampleRateChanged(48000.000000)",
              }));
}

TEST(EditorWindow, ResendsCachedParametersOnTicks20To80AndNeverAgain)
{
    EditorHarness editor; // has ticked once
    editor.ui->parameterChanged(9, 0.25f);
    editor.ui->parameterChanged(0, 0.5f);
    editor.ui->parameterChanged(9, 0.75f); // the cache keeps the last value
    editor.ui->parameterChanged(511, 2.0f);
    editor.ui->parameterChanged(512, 3.0f); // passed, not cached
    // Drops the five scripts sent as the values changed, so that only resends are seen below.
    editor.takeScripts();

    // A pass runs in index order, not in order of arrival: 9, 0, 9, 511 comes out as 0, 9, 511.
    // Index 511 is still cached, 512 is not.
    const std::vector<std::string> pass
        = {parameterCall(0, "0.500000"), parameterCall(9, "0.750000"), parameterCall(511, "2.000000")};
    std::vector<int> passTicks;
    // Starts at 2 because the harness did tick 1, which keeps the loop variable equal to the
    // editor's own count.
    for (int tick = 2; tick <= 200; ++tick) {
        editor.tick();
        const std::vector<std::string> scripts = editor.takeScripts();
        if (!scripts.empty()) {
            EXPECT_EQ(scripts, pass) << "tick " << tick;
            passTicks.push_back(tick);
        }
    }
    EXPECT_EQ(passTicks, (std::vector<int>{20, 40, 60, 80}));
}

TEST(EditorWindow, APageThatSaysHelloLateStillGetsEveryCachedValueBeforeItStarts)
{
    TemporaryFolder folder;
    EditorHarness editor;
    editor.ui->parameterChanged(4, 7.0f);
    editor.ui->parameterChanged(3, 1.0f);
    editor.tick(200); // every resend pass went to a page that was not there yet
    editor.takeScripts();

    editor.post("plugin hello");
    editor.tick();
    const std::vector<std::string> scripts = editor.takeScripts();
    const std::vector<std::string> values = {parameterCall(3, "1.000000"), parameterCall(4, "7.000000")};
    const auto start = std::find(scripts.begin(), scripts.end(),
                                 "typeof(stateChanged) === 'function' && stateChanged('windowStart','MQ==')");
    ASSERT_NE(start, scripts.end());
    // Looks for both values next to each other and in index order, although 4 was set before 3.
    // Comparing the two iterators then shows that they come before the start event.
    const auto first = std::search(scripts.begin(), scripts.end(), values.begin(), values.end());
    EXPECT_TRUE(first != scripts.end() && first < start) << "the values reach the page before its start";
}

TEST(EditorWindow, AReloadedPageDoesNotRestartTheResend)
{
    TemporaryFolder folder;
    EditorHarness editor;
    editor.ui->parameterChanged(4, 1.0f);
    // With the harness's own tick this makes 81, so all four passes are over before the hello.
    editor.tick(80);
    editor.post("plugin hello");
    editor.tick();
    // Drops the answer to the hello, which may well repeat the values; only what follows it counts
    // here.
    editor.takeScripts();
    // Long enough for a restarted count to show, as its passes would fall on ticks 20 to 80 again.
    editor.tick(100);
    EXPECT_TRUE(editor.takeScripts().empty());
}

// The resend passes are over within 80 ticks of the window opening; a page that loads
// later (seconds, on a loaded machine) still starts from the values the host set.
TEST(EditorWindow, APageThatLoadsAfterTheResendPassesGetsTheHostsValuesBeforeItStarts)
{
    TemporaryFolder folder;
    EditorHarness editor;
    editor.ui->parameterChanged(4, 8.0f);
    editor.ui->parameterChanged(0, 0.25f);
    editor.tick(100);
    editor.takeScripts();
    editor.post("plugin hello");
    editor.tick();
    const std::vector<std::string> scripts = editor.takeScripts();
    // The answer to one hello is the window storage, one script for each of the two cached values,
    // and the start event, in that order.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[1], parameterCall(0, "0.250000"));
    EXPECT_EQ(scripts[2], parameterCall(4, "8.000000"));
    EXPECT_NE(scripts[3].find("stateChanged('windowStart'"), std::string::npos) << scripts[3];
}

TEST(EditorWindow, ResizesTheViewWithTheWindow)
{
    EditorHarness editor;
    editor.ui->setSize(900, 600);
    // Checked without a tick: the view follows within the setSize call.
    EXPECT_EQ(editor.view()->width, 900u);
    EXPECT_EQ(editor.view()->height, 600u);
}

} // namespace
} // namespace rotanova
