// The editor opened the way a Linux host opens it: attached to a host window on an X
// server and driven by the host's event loop. The page must come up in the real web view
// helper, greet the plug-in, hear host automation, hand its window settings to the
// processor (so the project keeps them), show a program the host loads, and the helper
// must quit when the host closes the editor.

#include "EditorCases.hpp"

#include "Base64.hpp"
#include "FactoryPrograms.hpp"
#include "VanishedWindowErrors.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

} // namespace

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

namespace {

Display* x11(void* display) { return static_cast<Display*>(display); }

// The helper's windows come and go as editors open and close while a case looks at them.
std::optional<VanishedWindowErrors> vanishedWindows;

struct WindowBox {
    Window window = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
};

std::string describe(const WindowBox& box)
{
    return std::to_string(box.width) + "x" + std::to_string(box.height) + " at " + std::to_string(box.x) + ","
        + std::to_string(box.y);
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

std::optional<WindowBox> boxOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return std::nullopt;
    return WindowBox{window, attributes.x, attributes.y, static_cast<unsigned>(attributes.width),
                     static_cast<unsigned>(attributes.height)};
}

bool isWebView(Display* display, Window window)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0)
        return false;
    const bool webView = hint.res_name != nullptr && std::string(hint.res_name) == "rotanova-webview";
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes;
    return webView && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The shown web view window anywhere below `window`.
std::optional<WindowBox> findWebView(Display* display, Window window)
{
    for (Window child : childrenOf(display, window)) {
        if (isWebView(display, child))
            return boxOf(display, child);
        if (std::optional<WindowBox> found = findWebView(display, child))
            return found;
    }
    return std::nullopt;
}

} // namespace

void EditorInHost::SetUp()
{
    const char* trace = std::getenv("ROTANOVA_WEBVIEW_TRACE");
    ASSERT_TRUE(trace != nullptr && trace[0] != '\0')
        << "run by run-editor-test.sh, which names the helper's trace file";
    tracePath_ = trace;
    std::ofstream(tracePath_, std::ios::trunc).close();
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server (DISPLAY)";
    vanishedWindows.emplace();
    Display* display = x11(display_);
    const int screen = DefaultScreen(display);
    // The page keeps a window scale it chose in the user's settings; every case starts without.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"))
        std::remove((std::string(config) + "/Halvorn Sound/Rotanova/window-storage.txt").c_str());
    window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1100, 820, 0, BlackPixel(display, screen),
                                  BlackPixel(display, screen));
    XMapWindow(display, window_);
    XFlush(display);

    recreateEditor();
}

void EditorInHost::TearDown()
{
    editor_.reset();
    if (display_ != nullptr) {
        XDestroyWindow(x11(display_), window_);
        XCloseDisplay(x11(display_));
    }
    vanishedWindows.reset();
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

void EditorInHost::recreateEditor()
{
    editor_.reset();
    std::string error;
    editor_ = GetParam().create(error);
    ASSERT_NE(editor_, nullptr) << error;
    editor_->plugin().activate(48000.0, 512);
}

AreaSize EditorInHost::hostArea() const
{
    const std::optional<WindowBox> box = boxOf(x11(display_), window_);
    return box ? AreaSize{box->width, box->height} : AreaSize{};
}

bool EditorInHost::webViewFillsHostArea(std::string& what) const
{
    Display* display = x11(display_);
    const AreaSize area = hostArea();
    const std::string areaText = std::to_string(area.width) + "x" + std::to_string(area.height);
    const std::vector<Window> children = childrenOf(display, window_);
    if (children.size() != 1) {
        what = "the host's window holds " + std::to_string(children.size()) + " windows, not the plug-in's one";
        return false;
    }
    const std::optional<WindowBox> plugin = boxOf(display, children.front());
    const std::optional<WindowBox> view = findWebView(display, window_);
    if (!plugin || !view) {
        what = "no web view is shown in the host's window of " + areaText;
        return false;
    }
    const auto covers = [&](const WindowBox& box) {
        return box.x == 0 && box.y == 0 && box.width == area.width && box.height == area.height;
    };
    what = "host area " + areaText + ", plug-in window " + describe(*plugin) + ", web view " + describe(*view);
    return covers(*plugin) && covers(*view);
}

std::string EditorInHost::trace() const { return readFile(tracePath_); }

bool EditorInHost::traceHas(const std::string& text) const { return trace().find(text) != std::string::npos; }

TEST_P(EditorInHost, OpensThePageWhichHearsTheHostAndLeavesItsSettingsInTheProject)
{
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    EXPECT_GT(editor_->timers(), 0u) << "the editor registered no timer with the host";

    const std::string startCall = "stateChanged('windowStart','MQ==')";
    ASSERT_TRUE(runUntil([&] { return traceHas("message plugin hello") && traceHas(startCall); }))
        << "the page did not greet the plug-in and start; helper trace:\n"
        << trace();

    // Automation the host plays reaches the page: Ring 1 Hits = 9.
    editor_->automate(ringParameter(0, kRingHits), 9.0f);
    EXPECT_TRUE(runUntil([&] { return traceHas("parameterChanged(4,9.000000)"); }))
        << "Ring 1 Hits = 9 from the host did not reach the page";

    // The page hands its window settings to the plug-in at start: the project holds them.
    EXPECT_TRUE(runUntil([&] { return !editor_->savedWindowSettings().empty(); }))
        << "the project holds no window settings from the page";

    EXPECT_EQ(runningHelpers(tracePath_), 1) << "one web view helper for the editor";
    editor_->close();
    EXPECT_TRUE(runUntil([this] { return runningHelpers(tracePath_) == 0; }))
        << "the web view helper outlived the editor";

    // The web engine kept nothing of the page in the user's folders (cache, site data).
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ASSERT_FALSE(home.empty());
    for (const char* folder : {"/.cache/rotanova-webview", "/.local/share/rotanova-webview"})
        EXPECT_NE(::access((home + folder).c_str(), F_OK), 0) << home + folder << " was left behind";
}

} // namespace rotanova::hosts

namespace rotanova::hosts {
namespace {

// A window resizes to the host's area, the way a host (its window manager, its layout)
// resizes its own window.
void resizeHostWindow(void* display, unsigned long window, AreaSize area)
{
    XResizeWindow(static_cast<Display*>(display), window, area.width, area.height);
    XSync(static_cast<Display*>(display), False);
}

struct SizeAnswerCase {
    const char* name;
    SizeAnswer answer;
};

} // namespace

// The page asks for a size at start (it fits its own proportions to the screen). Whatever the
// host does with that request, the plug-in's window and the web view fill exactly the area
// the host gives: no blank strip, nothing cut off.
TEST_P(EditorInHost, TheWebViewFillsTheAreaTheHostGivesWhateverItAnswersASizeRequest)
{
    const SizeAnswerCase cases[] = {
        {"follows the request", [](AreaSize asked) { return std::optional<AreaSize>(asked); }},
        {"ignores the request", [](AreaSize) { return std::optional<AreaSize>(); }},
        {"gives a smaller area",
         [](AreaSize) {
             return std::optional<AreaSize>(AreaSize{760, 560});
         }},
        {"gives a larger area",
         [](AreaSize) {
             return std::optional<AreaSize>(AreaSize{1280, 940});
         }},
    };
    bool first = true;
    for (const SizeAnswerCase& c : cases) {
        SCOPED_TRACE(std::string("the host ") + c.name);
        if (!first) {
            recreateEditor();
            std::remove(
                (std::string(std::getenv("XDG_CONFIG_HOME")) + "/Halvorn Sound/Rotanova/window-storage.txt").c_str());
        }
        first = false;
        resizeHostWindow(display_, window_, {1100, 820});
        editor_->answerSizeRequests(c.answer, [this](AreaSize area) { resizeHostWindow(display_, window_, area); });

        const auto started = std::chrono::steady_clock::now();
        std::string error;
        ASSERT_TRUE(editor_->open(window_, error)) << error;
        // The page's own request (the framework may ask for the size it opened with first).
        const auto pageAsked = [&] {
            for (const AreaSize& asked : editor_->sizeRequests())
                if (asked.width != 1100 || asked.height != 820)
                    return true;
            return false;
        };
        ASSERT_TRUE(runUntil([&] { return traceHas("message plugin size ") && pageAsked(); }))
            << "the page's size request did not reach the host (" << editor_->sizeRequests().size()
            << " requests); helper trace:\n"
            << trace();
        std::string what;
        EXPECT_TRUE(runUntil([&] { return webViewFillsHostArea(what); })) << what;
        // And it comes back to that once the page has seen its new size and answered it (the
        // page settles 450 ms after a resize it did not ask for, and may ask again).
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        runUntil([&] { return std::chrono::steady_clock::now() > settled; });
        EXPECT_TRUE(runUntil([&] { return webViewFillsHostArea(what); })) << what;
        std::printf("%s, host %s: %s (%.1f s)\n", GetParam().name, c.name, what.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        editor_->close();
    }
}

// A factory program the host loads while the editor is open reaches the page, which then
// holds exactly the program: it sends the plug-in the program's own engine document.
TEST_P(EditorInHost, AProgramTheHostLoadsShowsInTheOpenPage)
{
    std::string error;
    ASSERT_TRUE(editor_->open(window_, error)) << error;
    ASSERT_TRUE(runUntil([&] { return traceHas("stateChanged('windowStart','MQ==')"); }))
        << "the page did not start; helper trace:\n"
        << trace();

    const uint32_t hook = factoryProgramCount() - 1; // a melodic preset: far from the default song
    ASSERT_TRUE(editor_->loadProgram(hook)) << "the host could not load program " << hook;
    const std::string settings = "stateChanged('ui','" + std::string(factoryProgram(hook)->uiState).substr(0, 60);
    EXPECT_TRUE(runUntil([&] { return traceHas(settings); })) << "the program's settings did not reach the page";
    const std::string engine = "message setstate engine " + base64Encode(factoryProgram(hook)->engineDocument) + "\n";
    EXPECT_TRUE(runUntil([&] { return traceHas(engine); })) << "the page did not take the program over; helper trace:\n"
                                                            << trace();

    editor_->close();
    EXPECT_TRUE(runUntil([this] { return runningHelpers(tracePath_) == 0; }))
        << "the web view helper outlived the editor";
}

} // namespace rotanova::hosts
