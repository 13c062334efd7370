// The window probe against windows that another program destroys while the probe walks
// the tree. A second connection plays that program: it builds a host's windows (jalv's
// window, the plug-in's window in it, the web view in that), a popup menu of the web view
// and a bystander, and destroys one of them right after the probe has listed it, before
// the probe looks at it. The probe must go on, and must still call a window it needs
// missing when that is the one gone. Runs on a virtual X server (xvfb-run) that does not
// reset between the cases.

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include "WindowProbe.hpp"

#include <X11/Xutil.h>
#undef Bool

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace rotanova::hosts::probe {
namespace {

enum class Part { Nothing, HostWindow, PluginWindow, WebView, PopupMenu, Bystander };

struct ProbeCase {
    const char* name;
    Part destroyed; // right after the probe lists it
    std::function<int(WindowTree&)> command;
    int expected;
    int closeRequests = 0; // WM_DELETE_WINDOW requests the host's window gets
};

// The other program's windows, on a connection of its own.
class HostWindows {
public:
    HostWindows()
    {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr)
            return;
        const Window root = DefaultRootWindow(display_);
        // Lowest first: the probe looks at the bystander before it reaches the popup menu.
        windows_[Part::Bystander] = make(root, "bystander", 700, 0, 100, 100, false);
        windows_[Part::HostWindow] = make(root, "jalv.gtk3", 0, 0, 600, 400, false);
        windows_[Part::PluginWindow] = make(windows_[Part::HostWindow], "plugin", 0, 0, 600, 400, false);
        windows_[Part::WebView] = make(windows_[Part::PluginWindow], "rotanova-webview", 0, 0, 600, 400, false);
        windows_[Part::PopupMenu] = make(root, "rotanova-webview", 50, 50, 120, 200, true);
        XSync(display_, False);
    }
    ~HostWindows()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    bool connected() const { return display_ != nullptr; }
    Window operator[](Part part) const { return part == Part::Nothing ? 0 : windows_.at(part); }

    void destroy(Part part)
    {
        XDestroyWindow(display_, windows_.at(part));
        // Done on the server before the probe's next request.
        XSync(display_, False);
    }

    // WM_DELETE_WINDOW requests that reached the host's window.
    int closeRequests()
    {
        XSync(display_, False);
        int count = 0;
        XEvent event;
        while (XCheckTypedWindowEvent(display_, windows_.at(Part::HostWindow), ClientMessage, &event))
            ++count;
        return count;
    }

private:
    Window make(Window parent, const char* className, int x, int y, unsigned width, unsigned height, bool popup)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = popup ? True : False;
        const Window window = XCreateWindow(display_, parent, x, y, width, height, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, CWOverrideRedirect, &attributes);
        XClassHint hint{};
        hint.res_name = const_cast<char*>(className);
        hint.res_class = const_cast<char*>(className);
        XSetClassHint(display_, window, &hint);
        XMapWindow(display_, window);
        return window;
    }

    Display* display_ = nullptr;
    std::map<Part, Window> windows_;
};

class WindowProbe : public ::testing::TestWithParam<ProbeCase> { };

TEST_P(WindowProbe, GoesOnWhenAWindowGoesWhileItLooks)
{
    HostWindows host;
    ASSERT_TRUE(host.connected()) << "no X server (DISPLAY)";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    const ProbeCase& probeCase = GetParam();
    const Window victim = host[probeCase.destroyed];
    bool destroyed = false;
    int result = -1;
    std::string vanished;
    {
        WindowTree tree(display);
        tree.afterListing = [&](const std::vector<Window>& listed) {
            for (Window window : listed)
                if (!destroyed && window == victim) {
                    host.destroy(probeCase.destroyed);
                    destroyed = true;
                }
        };
        result = probeCase.command(tree);
        vanished = tree.vanished();
    }
    XCloseDisplay(display);

    EXPECT_EQ(result, probeCase.expected);
    if (probeCase.destroyed != Part::Nothing) {
        EXPECT_TRUE(destroyed) << "the probe never listed the window to destroy";
        char id[24];
        std::snprintf(id, sizeof id, "0x%lx", victim);
        EXPECT_NE(vanished.find(id), std::string::npos)
            << "the probe did not look at the window destroyed under it; gone: " << vanished;
    }
    if (probeCase.destroyed != Part::HostWindow)
        EXPECT_EQ(host.closeRequests(), probeCase.closeRequests);
}

int closeHost(WindowTree& tree) { return close(tree, "jalv.gtk3"); }

INSTANTIATE_TEST_SUITE_P(Cases, WindowProbe,
                         ::testing::Values(ProbeCase{"CloseWhileABystanderGoes", Part::Bystander, closeHost, 0, 1},
                                           ProbeCase{"CloseWhenTheHostWindowGoes", Part::HostWindow, closeHost, 1},
                                           ProbeCase{"FillWhileABystanderGoes", Part::Bystander, fill, 0},
                                           ProbeCase{"FillWhenThePluginWindowGoes", Part::PluginWindow, fill, 2},
                                           ProbeCase{"FillWhenTheWebViewGoes", Part::WebView, fill, 2},
                                           ProbeCase{"DrawnWhenTheWebViewGoes", Part::WebView, drawn, 2},
                                           ProbeCase{"OriginWhenTheWebViewGoes", Part::WebView, origin, 2},
                                           ProbeCase{"MenuWhileABystanderGoes", Part::Bystander, menu, 0},
                                           ProbeCase{"MenuWhenThePopupGoes", Part::PopupMenu, menu, 1},
                                           ProbeCase{"FillWithNothingGone", Part::Nothing, fill, 0}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rotanova::hosts::probe
