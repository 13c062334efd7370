// The editor of the built VST3 bundle, opened the way a Linux host opens it: a view from
// the edit controller, attached to a host window on an X server, driven by the host's run
// loop. The page must come up in the real web view helper, greet the plug-in, hear host
// automation, hand its window settings to the processor (so the project keeps them), and
// the helper must quit when the host closes the editor.
// Run by run-editor-test.sh: a private X server, the helper's trace file, a home of its own.

#include "DpfStateBlob.hpp"
#include "Vst3EditorFrame.hpp"
#include "Vst3Plugin.hpp"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#undef Bool

namespace rotanova::hosts {
namespace {

constexpr int kRing1Hits = 4;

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
        const std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        // pid (comm) state ppid ...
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

class Vst3Editor : public testing::Test {
protected:
    void SetUp() override
    {
        const char* trace = std::getenv("ROTANOVA_WEBVIEW_TRACE");
        ASSERT_TRUE(trace != nullptr && trace[0] != '\0') << "ROTANOVA_WEBVIEW_TRACE must name the helper's trace file";
        tracePath_ = trace;
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr) << "no X server (DISPLAY)";
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 1100, 820, 0,
                                      BlackPixel(display_, screen), BlackPixel(display_, screen));
        XMapWindow(display_, window_);
        XFlush(display_);

        std::string error;
        module_ = Vst3Module::open(vst3BundlePath(), error);
        ASSERT_NE(module_, nullptr) << error;
        plugin_ = Vst3Plugin::create(module_, error);
        ASSERT_NE(plugin_, nullptr) << error;
        plugin_->activate(48000.0, 512);
    }

    void TearDown() override
    {
        plugin_.reset();
        module_.reset();
        if (display_ != nullptr) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }

    // Turns the host's run loop (and its X queue) until `done`, for at most a minute:
    // a bound on a hang, not a measurement.
    bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            runLoop_.fireTimers();
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
            }
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }

    bool traceHas(const std::string& text) const { return readFile(tracePath_).find(text) != std::string::npos; }

    std::string tracePath_;
    Display* display_ = nullptr;
    Window window_ = 0;
    HostRunLoop runLoop_;
    PlugFrame frame_{runLoop_};
    std::shared_ptr<Vst3Module> module_;
    std::unique_ptr<Vst3Plugin> plugin_;
};

TEST_F(Vst3Editor, OpensThePageWhichHearsTheHostAndSavesItsSettingsWithTheProject)
{
    v3_plugin_view** view = plugin_->createEditorView();
    ASSERT_NE(view, nullptr) << "the edit controller made no editor view";
    ASSERT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    v3_view_rect size{};
    ASSERT_EQ(v3_cpp_obj(view)->get_size(view, &size), V3_OK);
    EXPECT_EQ(size.right - size.left, 1100);
    EXPECT_EQ(size.bottom - size.top, 820);
    ASSERT_EQ(v3_cpp_obj(view)->set_frame(view, frame_.interface()), V3_OK);
    ASSERT_EQ(v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(window_), V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    EXPECT_GT(runLoop_.timers(), 0u) << "the editor registered no timer with the host's run loop";

    const std::string startCall = "stateChanged('windowStart','MQ==')";
    ASSERT_TRUE(runUntil([&] { return traceHas("message plugin hello") && traceHas(startCall); }))
        << "the page did not greet the plug-in and start; trace:\n" << readFile(tracePath_);

    // Automation the host plays reaches the page.
    plugin_->setControllerParameter(kRing1Hits, 9.0f);
    EXPECT_TRUE(runUntil([&] { return traceHas("parameterChanged(4,9.000000)"); }))
        << "Ring 1 Hits = 9 from the host did not reach the page";

    // The page hands its window settings to the plug-in at start: they are in the project.
    std::string windowSettings;
    EXPECT_TRUE(runUntil([&] {
        windowSettings = readDpfStateBlob(plugin_->saveState()).states["ui"];
        return !windowSettings.empty();
    })) << "the project holds no window settings from the page";

    EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
    v3_cpp_obj_unref(view);
    EXPECT_TRUE(runUntil([] { return runningHelpers() == 0; })) << "the web view helper outlived the editor";
}

} // namespace
} // namespace rotanova::hosts
