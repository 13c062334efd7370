// The editor opened the way a Linux host opens it: attached to a host window on an X
// server and driven by the host's event loop. The page must come up in the real web view
// helper, greet the plug-in, hear host automation, hand its window settings to the
// processor (so the project keeps them), show a program the host loads, and the helper
// must quit when the host closes the editor.

#include "EditorCases.hpp"

#include "Base64.hpp"
#include "FactoryPrograms.hpp"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#undef Bool

namespace rotanova::hosts {
namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The web view helpers this process has started and not yet reaped.
int runningHelpers()
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return 0;
    const std::string parent = std::to_string(::getpid());
    while (dirent* entry = ::readdir(proc)) {
        // "pid (comm) state ppid ..."
        const std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(rotanova-webview)") == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == parent && state != "Z")
            ++count;
    }
    ::closedir(proc);
    return count;
}

Display* x11(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

void EditorInHost::SetUp()
{
    const char* trace = std::getenv("ROTANOVA_WEBVIEW_TRACE");
    ASSERT_TRUE(trace != nullptr && trace[0] != '\0') << "run by run-editor-test.sh, which names the helper's trace file";
    tracePath_ = trace;
    std::ofstream(tracePath_, std::ios::trunc).close();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY)";
    Display* display = x11(display_);
    const int screen = DefaultScreen(display);
    window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1100, 820, 0, BlackPixel(display, screen),
                                  BlackPixel(display, screen));
    XMapWindow(display, window_);
    XFlush(display);

    std::string error;
    editor_ = GetParam().create(error);
    ASSERT_NE(editor_, nullptr) << error;
    editor_->plugin().activate(48000.0, 512);
}

void EditorInHost::TearDown()
{
    editor_.reset();
    if (display_ != nullptr) {
        XDestroyWindow(x11(display_), window_);
        XCloseDisplay(x11(display_));
    }
}

bool EditorInHost::runUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        editor_->runHostLoopOnce();
        while (XPending(x11(display_)) > 0) {
            XEvent event;
            XNextEvent(x11(display_), &event);
        }
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return false;
}

std::string EditorInHost::trace() const
{
    return readFile(tracePath_);
}

bool EditorInHost::traceHas(const std::string& text) const
{
    return trace().find(text) != std::string::npos;
}

TEST_P(EditorInHost, OpensThePageWhichHearsTheHostAndLeavesItsSettingsInTheProject)
{
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    EXPECT_GT(editor_->timers(), 0u) << "the editor registered no timer with the host";

    const std::string startCall = "stateChanged('windowStart','MQ==')";
    ASSERT_TRUE(runUntil([&] { return traceHas("message plugin hello") && traceHas(startCall); }))
        << "the page did not greet the plug-in and start; helper trace:\n" << trace();

    // Automation the host plays reaches the page: Ring 1 Hits = 9.
    editor_->automate(ringParameter(0, kRingHits), 9.0f);
    EXPECT_TRUE(runUntil([&] { return traceHas("parameterChanged(4,9.000000)"); }))
        << "Ring 1 Hits = 9 from the host did not reach the page";

    // The page hands its window settings to the plug-in at start: the project holds them.
    EXPECT_TRUE(runUntil([&] { return !editor_->savedWindowSettings().empty(); }))
        << "the project holds no window settings from the page";

    editor_->close();
    EXPECT_TRUE(runUntil([] { return runningHelpers() == 0; })) << "the web view helper outlived the editor";
}

// A factory program the host loads while the editor is open reaches the page, which then
// holds exactly the program: it sends the plug-in the program's own engine document.
TEST_P(EditorInHost, AProgramTheHostLoadsShowsInTheOpenPage)
{
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    ASSERT_TRUE(runUntil([&] { return traceHas("stateChanged('windowStart','MQ==')"); }))
        << "the page did not start; helper trace:\n" << trace();

    const uint32_t hook = factoryProgramCount() - 1; // a melodic preset: far from the default song
    ASSERT_TRUE(editor_->loadProgram(hook)) << "the host could not load program " << hook;
    const std::string settings = "stateChanged('ui','" + std::string(factoryProgram(hook)->uiState).substr(0, 60);
    EXPECT_TRUE(runUntil([&] { return traceHas(settings); })) << "the program's settings did not reach the page";
    const std::string engine = "message setstate engine " + base64Encode(factoryProgram(hook)->engineDocument) + "\n";
    EXPECT_TRUE(runUntil([&] { return traceHas(engine); }))
        << "the page did not take the program over; helper trace:\n" << trace();

    editor_->close();
    EXPECT_TRUE(runUntil([] { return runningHelpers() == 0; })) << "the web view helper outlived the editor";
}

} // namespace rotanova::hosts
