// The editor opened the way a Linux host opens it: attached to a host window on an X
// server and driven by the host's event loop. The page must come up in the real web view
// helper, greet the plug-in, hear host automation, hand its window settings to the
// processor (so the project keeps them), and the helper must quit when the host closes
// the editor.

#include "EditorCases.hpp"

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

// The web view helpers started for this test that still run. They run on their own,
// not as our children; each carries the test's trace file in its environment.
int runningHelpers(const std::string& tracePath)
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return 0;
    const std::string marker = "ROTANOVA_WEBVIEW_TRACE=" + tracePath + '\0';
    while (dirent* entry = ::readdir(proc)) {
        // The program's path, then "pid (comm) state ..." (comm is cut to 15 characters).
        const std::string folder = std::string("/proc/") + entry->d_name;
        const std::string program = readFile(folder + "/cmdline");
        const std::string name = "/rotanova-webview";
        const size_t end = program.find('\0');
        if (end == std::string::npos || end < name.size() || program.compare(end - name.size(), name.size(), name) != 0)
            continue;
        const std::string stat = readFile(folder + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        const std::string environment = '\0' + readFile(folder + "/environ");
        if (stat.compare(close + 2, 1, "Z") != 0 && environment.find('\0' + marker) != std::string::npos)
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

    EXPECT_EQ(runningHelpers(tracePath_), 1) << "one web view helper for the editor";
    editor_->close();
    EXPECT_TRUE(runUntil([this] { return runningHelpers(tracePath_) == 0; })) << "the web view helper outlived the editor";
}

} // namespace rotanova::hosts
