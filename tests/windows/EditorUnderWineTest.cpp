// The Windows VST3's editor opened by our Windows test host under Wine on a virtual
// display, with the stand-in WebView2 runtime (webview2-standin/) as its web view, as
// the loader beside a copy of the module (ROTANOVA_STANDIN_BUNDLE): the
// view is created in the editor's window with the bridge scripts and then the page; the
// page's start exchange and its edits reach the plug-in and change what it plays; every
// failure of the runtime leaves an empty editor, one log line and a plug-in that plays
// as before; sizes follow the view at display scale 1 and 2; a clip drag starts the
// system's drag of the written file.
//
// The cases of EditorWithoutLoader and of the installs (RuntimeInstallsTest.cpp) run
// in processes of their own (see CMakeLists.txt), with the module as built: no
// WebView2Loader.dll beside it.

#include "Base64.hpp"
#include "DpfStateBlob.hpp"
#include "EditorTestSupport.hpp"
#include "EventComparison.hpp"
#include "HostedPlugin.hpp"
#include "Playback.hpp"
#include "RegistryValues.hpp"
#include "RenderReference.hpp"
#include "ScratchFolder.hpp"
#include "StandIn.hpp"
#include "TrackWindow.hpp"
#include "WindowsEditorHost.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sys/stat.h>

#ifndef ROTANOVA_STANDIN_BUNDLE
#error "ROTANOVA_STANDIN_BUNDLE names a copy of the VST3 bundle with the stand-in runtime beside its module"
#endif
#ifndef ROTANOVA_REGISTERED_RUNTIME
#error "ROTANOVA_REGISTERED_RUNTIME names the folder of a registered runtime's version folders"
#endif

using namespace rotanova::hosts;
using namespace rotanova::testing;

namespace {

constexpr char kStartCall[] = "stateChanged('windowStart','MQ==')";

int noteOnsOfKey(const std::vector<MidiEventLine>& events, int key)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [key](const MidiEventLine& e) { return e.isNoteOn() && e.data1 == key; }));
}

class EditorWithStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        _putenv_s("ROTANOVA_VST3_BUNDLE", ROTANOVA_STANDIN_BUNDLE);
        standIn = std::make_unique<StandIn>(wide(ROTANOVA_STANDIN_BUNDLE "\\Contents\\x86_64-win"));
        ASSERT_TRUE(standIn->loaded()) << "the stand-in runtime is missing beside the module in "
                                       << ROTANOVA_STANDIN_BUNDLE;
        std::string error;
        host = std::make_unique<WindowsEditorHost>(error);
        ASSERT_TRUE(error.empty()) << error;
    }

    void TearDown() override
    {
        host.reset();
        standIn->reset(); // drops completions still held
    }

    void openEditor()
    {
        std::string error;
        ASSERT_TRUE(host->open(error)) << error;
    }

    void openPage()
    {
        openEditor();
        ASSERT_TRUE(host->pumpUntil([&] { return standIn->called("Navigate "); }))
            << "the page was not opened; calls:\n"
            << standIn->calls();
    }

    // The page says hello; returns once the editor has answered it. Messages the page
    // posted before are handled by then: they come first.
    void hello()
    {
        const int starts = occurrences(standIn->calls(), kStartCall);
        ASSERT_EQ(standIn->post(L"plugin hello"), S_OK);
        ASSERT_TRUE(host->pumpUntil([&] { return occurrences(standIn->calls(), kStartCall) > starts; }))
            << "the editor did not answer hello; calls:\n"
            << standIn->calls();
    }

    void post(const std::string& text) { ASSERT_EQ(standIn->post(wide(text)), S_OK) << text; }

    std::unique_ptr<StandIn> standIn;
    std::unique_ptr<WindowsEditorHost> host;
};

TEST_F(EditorWithStandIn, CreatesTheViewInTheEditorWindowWithTheBridgeScriptsThenThePage)
{
    openPage();
    const std::string calls = standIn->calls();
    EXPECT_TRUE(inOrder(calls,
                        {
                            "CreateCoreWebView2EnvironmentWithOptions browserFolder=(null) userDataFolder=",
                            "\\Halvorn Sound\\Rotanova\n",
                            "options arguments='' language='' target='86.0.616.0' singleSignOn=0",
                            // The editor's own window, which the framework names.
                            "CreateCoreWebView2Controller window of class Halvorn Sound-Rotanova\n",
                            "get_CoreWebView2",
                            "put_Bounds 0 0 1100 820",
                            "put_ZoomFactor 1.000",
                            "put_IsVisible 1",
                            "add_WebMessageReceived",
                            "AddScriptToExecuteOnDocumentCreated function postMessage(m){window.chrome."
                            "webview.postMessage(m);}\n",
                            "AddScriptToExecuteOnDocumentCreated editParameter = function(index, started)",
                            "AddScriptToExecuteOnDocumentCreated window.rotanovaPlatform = 'windows';",
                            "AddScriptToExecuteOnDocumentCreated window.rotanovaWindowStorage = '",
                            "Navigate data:text/html;charset=utf-8;base64,",
                        }));
    EXPECT_EQ(occurrences(calls, "AddScriptToExecuteOnDocumentCreated "), 4);
    EXPECT_EQ(calls.find("UNEXPECTED"), std::string::npos) << "a slot the editor never calls was called:\n" << calls;
    EXPECT_EQ(calls.find("ExecuteScript (with handler)"), std::string::npos);

    host->close();
    host->pumpOnce();
    EXPECT_TRUE(inOrder(standIn->calls(), {"remove_WebMessageReceived 34", "remove_PermissionRequested 23", "Close"}));
    EXPECT_EQ(standIn->liveObjects(), 0) << "the editor kept runtime objects after it closed";
    EXPECT_EQ(standIn->handlersHeld(), 0) << "the runtime still holds handlers of a closed editor";
}

TEST_F(EditorWithStandIn, StartExchangeGivesThePageStorageSettingsStartAndParameters)
{
    // A project saved with the page's settings ("ui").
    ASSERT_TRUE(host->plugin().loadState(makeDpfStateBlob({{"ui", "eyJ2IjoxfQ=="}})));
    openPage();
    hello();
    EXPECT_TRUE(inOrder(standIn->calls(),
                        {"ExecuteScript typeof(stateChanged) === 'function' && "
                         "stateChanged('windowStorage','",
                         "ExecuteScript typeof(stateChanged) === 'function' && "
                         "stateChanged('ui','eyJ2IjoxfQ==')",
                         std::string("ExecuteScript typeof(stateChanged) === 'function' && ") + kStartCall}));

    // The host's parameter values follow (the resend passes of the first idle ticks).
    EXPECT_TRUE(host->pumpUntil([&] { return standIn->called("parameterChanged(0,"); }))
        << "the page got no parameter values:\n"
        << standIn->calls();

    // Automation the host plays reaches the page: Ring 1 Hits = 9.
    // The component is its own edit controller: it passes a value on to the editor once its
    // processor has it, in the host's next block.
    host->plugin().setParameter(ringParameter(0, kRingHits), 9.0f);
    host->plugin().setControllerParameter(ringParameter(0, kRingHits), 9.0f);
    {
        BlockTransport stopped;
        stopped.playing = false;
        std::vector<MidiEventLine> events;
        host->plugin().process(stopped, events);
    }
    EXPECT_TRUE(host->pumpUntil([&] { return standIn->called("parameterChanged(4,9.000000)"); }));

    // The page's own settings land in the project.
    post("setstate ui eyJ2IjoyfQ==");
    hello();
    EXPECT_EQ(readDpfStateBlob(host->plugin().saveState()).states["ui"], "eyJ2IjoyfQ==");
}

TEST_F(EditorWithStandIn, PageParameterEditDoublesTheKicksFromTheNextBlock)
{
    openPage();
    hello();
    PlaybackSettings settings;
    settings.block = 480; // a bar is 200 blocks
    const int64_t bar = framesOf(settings, 1);
    Playback playback(host->plugin(), settings);
    playback.play(bar);

    post("editparam 4 1");
    post("setparam 4 8");
    post("editparam 4 0");
    hello();
    playback.play(bar);

    EXPECT_EQ(noteOnsOfKey(eventsBetween(playback.events(), 0, bar), 36), 4) << "kicks with Ring 1 Hits 4";
    EXPECT_EQ(noteOnsOfKey(eventsBetween(playback.events(), bar, 2 * bar), 36), 8)
        << "kicks after the page set Ring 1 Hits to 8";
}

TEST_F(EditorWithStandIn, PageEngineStateIsWhatThePluginPlays)
{
    openPage();
    hello();
    const std::string path = fixtureDocumentPath("busy-rings.txt");
    const std::string document = readTextFile(path);
    ASSERT_FALSE(document.empty()) << "cannot read " << path;
    post("setstate engine " + rotanova::base64Encode(document));
    hello();

    RenderRequest request;
    request.documentPath = path;
    request.settings = {120.0, 48000.0, 512, 0.0, 2.0};
    Playback playback(host->plugin(), request.settings);
    playback.play(framesOf(request.settings, 2));
    playback.stop();
    std::vector<MidiEventLine> expected;
    std::string error;
    ASSERT_TRUE(renderReference(request, expected, error)) << error;
    ASSERT_FALSE(expected.empty());
    const std::string difference = compareEvents("busy-rings from the page", expected, playback.events());
    EXPECT_TRUE(difference.empty()) << difference;
}

TEST_F(EditorWithStandIn, IgnoresMessagesThatAreNotTextAndLetsThePageReadTheClipboardOnly)
{
    openPage();
    ASSERT_EQ(standIn->postNonString(), S_OK);
    hello(); // still answered, nothing else happened
    EXPECT_EQ(standIn->requestPermission(6), 1) << "clipboard read: allowed";
    EXPECT_EQ(standIn->requestPermission(1), 0) << "microphone: the runtime's default";
    EXPECT_EQ(standIn->requestPermission(3), 0) << "geolocation: the runtime's default";
}

// ---- failures --------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    StandInStep step;
    StandInAnswer answer;
    HRESULT result;
    const char* reason; // in the log line
};

const FailureCase kFailureCases[] = {
    {"environment refused", kStandInEnvironment, kStandInRefused, E_FAIL, "refused to create the environment"},
    {"environment fails", kStandInEnvironment, kStandInPosted, E_ACCESSDENIED, "the environment was not created"},
    {"environment fails at once", kStandInEnvironment, kStandInAtOnce, E_FAIL, "the environment was not created"},
    {"controller refused", kStandInController, kStandInRefused, E_INVALIDARG, "the controller could not be started"},
    {"controller fails", kStandInController, kStandInPosted, E_FAIL, "the controller was not created"},
    {"controller fails at once", kStandInController, kStandInAtOnce, E_ABORT, "the controller was not created"},
    {"script refused", kStandInScript, kStandInRefused, E_FAIL, "a bridge script was refused"},
    {"script fails", kStandInScript, kStandInPosted, E_FAIL, "a bridge script was not added"},
    // A runtime of other interfaces (older or newer than ours) is never called through ours.
    {"environment of other interfaces", kStandInEnvironment, kStandInOtherInterfaces, S_OK,
     "the environment has no ICoreWebView2Environment"},
    {"controller of other interfaces", kStandInController, kStandInOtherInterfaces, S_OK,
     "the controller has no ICoreWebView2Controller"},
};

TEST_F(EditorWithStandIn, EveryFailedStepLeavesAnEmptyEditorOneLogLineAndThePluginPlaying)
{
    for (const FailureCase& c : kFailureCases) {
        SCOPED_TRACE(c.name);
        host.reset();
        standIn->reset();
        std::string error;
        host = std::make_unique<WindowsEditorHost>(error);
        ASSERT_TRUE(error.empty()) << error;
        standIn->answer(c.step, c.answer, c.result);

        StderrCapture log;
        openEditor();
        ASSERT_TRUE(host->pumpUntil([&] { return log.logLines() > 0; })) << "no log line; calls:\n" << standIn->calls();
        for (int turn = 0; turn < 20; ++turn)
            host->pumpOnce();
        EXPECT_EQ(log.logLines(), 1) << log.text();
        EXPECT_NE(log.text().find(c.reason), std::string::npos) << log.text();
        EXPECT_FALSE(standIn->called("Navigate ")) << standIn->calls();
        EXPECT_EQ(standIn->post(L"plugin hello"), S_FALSE) << "a failed view still listens to the page";
        EXPECT_EQ(standIn->liveObjects(), 0) << "a failed view kept runtime objects";
        EXPECT_EQ(standIn->handlersHeld(), 0);

        // The host goes on using the editor and the plug-in.
        host->resizeView(900, 700);
        host->pumpOnce();
        expectDefaultBarAsRendered(host->plugin(), c.name);
        host->close();
        host->pumpOnce();
        EXPECT_EQ(log.logLines(), 1) << log.text();
    }
}

// The editor closes while the runtime still works on a step; the step's completion
// arrives afterwards and must find nothing to touch.
TEST_F(EditorWithStandIn, ClosedBeforeAStepCompletesTheLateCompletionDoesNothing)
{
    const StandInStep steps[] = {kStandInEnvironment, kStandInController, kStandInScript};
    for (StandInStep step : steps) {
        SCOPED_TRACE("held step " + std::to_string(step));
        host.reset();
        standIn->reset();
        std::string error;
        host = std::make_unique<WindowsEditorHost>(error);
        ASSERT_TRUE(error.empty()) << error;
        standIn->answer(step, kStandInHeld);

        StderrCapture log;
        openEditor();
        ASSERT_TRUE(host->pumpUntil([&] { return standIn->held(step) > 0; })) << standIn->calls();
        host->close();
        host->pumpOnce();
        standIn->complete(step, S_OK);
        for (int turn = 0; turn < 20; ++turn)
            host->pumpOnce();

        const std::string calls = standIn->calls();
        EXPECT_FALSE(standIn->called("Navigate ")) << calls;
        if (step == kStandInController)
            EXPECT_TRUE(inOrder(calls, {"CreateCoreWebView2Controller", "Close"})) << "the late controller stays open";
        EXPECT_EQ(log.logLines(), 0) << "closing the editor is no failure:\n" << log.text();
        EXPECT_EQ(standIn->liveObjects(), 0) << "runtime objects outlived the editor";
        EXPECT_EQ(standIn->handlersHeld(), 0);
        expectDefaultBarAsRendered(host->plugin(), "after the late completion");
    }
}

TEST_F(EditorWithStandIn, NoControllerWithinSixSecondsLeavesAnEmptyEditorAndClosesTheLateOne)
{
    standIn->answer(kStandInController, kStandInHeld);
    StderrCapture log;
    openEditor();
    ASSERT_TRUE(host->pumpUntil([&] { return log.logLines() > 0; })) << standIn->calls();
    EXPECT_NE(log.text().find("within 6 seconds"), std::string::npos) << log.text();

    standIn->complete(kStandInController, S_OK);
    host->pumpOnce();
    EXPECT_TRUE(inOrder(standIn->calls(), {"CreateCoreWebView2Controller", "Close"}));
    EXPECT_FALSE(standIn->called("Navigate "));
    EXPECT_EQ(standIn->liveObjects(), 0);
    EXPECT_EQ(log.logLines(), 1) << log.text();
    expectDefaultBarAsRendered(host->plugin(), "after the time-out");
}

// ---- sizes -----------------------------------------------------------------------------------

struct ScaleCase {
    const char* factor; // DPF_SCALE_FACTOR
    int scale;
};

class EditorScale : public EditorWithStandIn, public ::testing::WithParamInterface<ScaleCase> {
protected:
    void SetUp() override
    {
        _putenv_s("DPF_SCALE_FACTOR", GetParam().factor);
        EditorWithStandIn::SetUp();
    }
    void TearDown() override
    {
        EditorWithStandIn::TearDown();
        _putenv_s("DPF_SCALE_FACTOR", "");
    }
};

std::string bounds(int width, int height)
{
    return "put_Bounds 0 0 " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

TEST_P(EditorScale, BoundsFollowTheViewAndThePageIsZoomedToLogicalPixels)
{
    const int s = GetParam().scale;
    openPage();
    const v3_view_rect size = host->viewSize();
    EXPECT_EQ(size.right - size.left, 1100 * s);
    EXPECT_EQ(size.bottom - size.top, 820 * s);
    EXPECT_TRUE(inOrder(standIn->calls(), {bounds(1100 * s, 820 * s), "put_ZoomFactor " + std::to_string(s) + ".000"}));

    // The host resizes the view.
    host->resizeView(900 * s, 700 * s);
    EXPECT_TRUE(host->pumpUntil([&] { return standIn->called(bounds(900 * s, 700 * s)); })) << standIn->calls();
}

// The host has resized the view; then the page asks for a size (the user zoomed the
// editor). The request goes to the host's frame, and the bounds follow the host's answer.
TEST_P(EditorScale, APageSizeRequestAfterAHostResizeMovesTheBoundsAndKeepsTheZoom)
{
    const int s = GetParam().scale;
    openPage();
    host->resizeView(900 * s, 700 * s);
    EXPECT_TRUE(host->pumpUntil([&] { return standIn->called(bounds(900 * s, 700 * s)); })) << standIn->calls();
    // The framework drops the editor's size requests until the end of the first idle tick
    // after the host's resize (a request made in that tick is lost); hello is answered
    // within that tick, so the page asks after it.
    hello();

    // The page asks for a size in page pixels: 900 wide inside, 1000 × 750 wanted.
    post("plugin size 900 700 1000 750");
    EXPECT_TRUE(host->pumpUntil([&] { return standIn->called(bounds(1000 * s, 750 * s)); }))
        << host->sizeRequests().size() << " size requests reached the host; calls:\n"
        << standIn->calls();
    ASSERT_FALSE(host->sizeRequests().empty());
    const v3_view_rect asked = host->sizeRequests().back();
    EXPECT_EQ(asked.right - asked.left, 1000 * s);
    EXPECT_EQ(asked.bottom - asked.top, 750 * s);
    const v3_view_rect size = host->viewSize();
    EXPECT_EQ(size.right - size.left, 1000 * s);
    EXPECT_EQ(size.bottom - size.top, 750 * s);
    const std::string calls = standIn->calls();
    EXPECT_EQ(calls.rfind("put_ZoomFactor " + std::to_string(s) + ".000"), calls.rfind("put_ZoomFactor "))
        << "the zoom changed with the size:\n"
        << calls;
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorScale, ::testing::Values(ScaleCase{"1", 1}, ScaleCase{"2", 2}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return std::string("Scale") + info.param.factor;
                         });

// ---- clips -----------------------------------------------------------------------------------

TEST_F(EditorWithStandIn, DragfileStartsTheSystemDragOfTheWrittenClip)
{
    TrackWindow track;
    ASSERT_TRUE(track.ready());
    openPage();
    hello();
    // The user holds the button on the page's clip and lets go over the track.
    sendMouseButton(MOUSEEVENTF_LEFTDOWN);
    track.target.onFirstEnter = {mouseButton(MOUSEEVENTF_LEFTUP)};
    post("plugin dragfile editor drag.mid|" + rotanova::base64Encode(std::string("MThd")));
    ASSERT_TRUE(host->pumpUntil([&] { return track.target.drops > 0; })) << "nothing was dropped on the track";

    const std::wstring dropped = track.target.droppedPath;
    const std::wstring folder = L"\\Rotanova Drag\\";
    EXPECT_NE(dropped.find(folder + L"editor drag"), std::wstring::npos);
    EXPECT_EQ(fileBytes(dropped), "MThd");
    DeleteFileW(dropped.c_str());
}

TEST_F(EditorWithStandIn, SavefileAnswersWithThePathInTheClipsFolder)
{
    openPage();
    hello();
    post("plugin savefile editor save.mid|" + rotanova::base64Encode(std::string("MThd")));
    const std::string prefix = "stateChanged('windowSaved','";
    ASSERT_TRUE(host->pumpUntil([&] { return standIn->called(prefix); })) << standIn->calls();
    const std::string calls = standIn->calls();
    const std::size_t start = calls.find(prefix) + prefix.size();
    const std::string path = rotanova::base64Decode(calls.substr(start, calls.find('\'', start) - start).c_str());
    EXPECT_NE(path.find("\\Rotanova Clips\\editor save"), std::string::npos) << path;
    const std::wstring widePath(path.begin(), path.end());
    EXPECT_EQ(fileBytes(widePath), "MThd");
    DeleteFileW(widePath.c_str());
}

// ---- without the loader ------------------------------------------------------------------------

class EditorWithoutLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        _putenv_s("ROTANOVA_VST3_BUNDLE", ""); // the module as built
        std::string error;
        host = std::make_unique<WindowsEditorHost>(error);
        ASSERT_TRUE(error.empty()) << error;
    }
    std::unique_ptr<WindowsEditorHost> host;
};

TEST_F(EditorWithoutLoader, NoRuntimeLeavesAnEmptyEditorAndAPlayingPlugin)
{
    StderrCapture log;
    std::string error;
    ASSERT_TRUE(host->open(error)) << error;
    ASSERT_TRUE(host->pumpUntil([&] { return log.logLines() > 0; }));
    for (int turn = 0; turn < 20; ++turn)
        host->pumpOnce();
    EXPECT_EQ(log.logLines(), 1) << log.text();
    // The line names the places looked in.
    EXPECT_TRUE(inOrder(log.text(),
                        {"no WebView2 runtime found: no ", "\\WebView2Loader.dll", "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
                         "EdgeUpdate\\ClientState\\", "EdgeUpdate\\Clients\\"}));
    const v3_view_rect size = host->viewSize();
    EXPECT_EQ(size.right - size.left, 1100);
    host->resizeView(900, 700);
    host->pumpOnce();
    expectDefaultBarAsRendered(host->plugin(), "without a runtime");
    host->close();
    host->pumpOnce();
    EXPECT_EQ(log.logLines(), 1) << log.text();
}

TEST_F(EditorWithoutLoader, RegisteredRuntimeIsFoundThroughItsUpdaterKey)
{
    // The Evergreen runtime as its updater registers it for the user: the version ("pv")
    // and the folder of the version folders ("location") in the EdgeUpdate client key.
    RegistryValues registration(HKEY_CURRENT_USER,
                                L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", 0,
                                {{L"pv", L"120.0.2210.91"}, {L"location", wide(ROTANOVA_REGISTERED_RUNTIME)}});
    ASSERT_TRUE(registration.created());
    StderrCapture log;
    std::string error;
    ASSERT_TRUE(host->open(error)) << error;
    // The runtime's own library is the stand-in, under the name the runtime gives it.
    HMODULE runtime = nullptr;
    ASSERT_TRUE(host->pumpUntil([&] {
        runtime = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
        return runtime != nullptr;
    })) << log.text();
    const auto calls
        = reinterpret_cast<StandInCallLog>(reinterpret_cast<void*>(GetProcAddress(runtime, "standinCallLog")));
    ASSERT_NE(calls, nullptr);
    auto callText = [&] {
        std::string text(static_cast<std::size_t>(calls(nullptr, 0)) + 1, '\0');
        text.resize(static_cast<std::size_t>(calls(&text[0], static_cast<int>(text.size()))));
        return text;
    };
    ASSERT_TRUE(host->pumpUntil([&] { return callText().find("Navigate ") != std::string::npos; }))
        << callText() << log.text();
    EXPECT_TRUE(inOrder(callText(),
                        {"CreateWebViewEnvironmentWithOptionsInternal flag=1 kind=0 userDataFolder=",
                         "\\Halvorn Sound\\Rotanova\n", "target='86.0.616.0'", "Navigate "}));
    EXPECT_EQ(log.logLines(), 0) << log.text();
    host->close();
    host->pumpOnce();
}

} // namespace
