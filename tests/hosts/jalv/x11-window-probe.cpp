// What the jalv test needs to see of a host's windows on the X server, without a window
// manager:
//   x11-window-probe fill          the shown web view and the windows it sits in: prints the
//                                  host's plug-in area, the plug-in's window and the web view
//                                  (size and position in its parent); exit 0 when both cover
//                                  the area exactly, 1 when not, 2 when no web view is shown
//   x11-window-probe drawn         exit 0 when the web view shows a drawn page (many colours,
//                                  not a blank window), 1 when not, 2 when none is shown
//   x11-window-probe menu          exit 0 when the web view shows a popup menu (a shown
//                                  override-redirect top-level window of the helper's)
//   x11-window-probe close CLASS   asks every shown top-level window of that WM_CLASS name to
//                                  close (WM_DELETE_WINDOW), as a window manager does when the
//                                  user closes it; exit 1 when there is none

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Box {
    Window window = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool shown = false;
};

std::optional<Box> boxOf(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return std::nullopt;
    return Box{window,           attributes.x,      attributes.y,
               attributes.width, attributes.height, attributes.map_state == IsViewable};
}

std::vector<Window> childrenOf(Display* display, Window window, Window* parent = nullptr)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &up, &children, &count) != 0) {
        if (children != nullptr) {
            result.assign(children, children + count);
            XFree(children);
        }
        if (parent != nullptr)
            *parent = up;
    }
    return result;
}

Window parentOf(Display* display, Window window)
{
    Window parent = 0;
    childrenOf(display, window, &parent);
    return parent;
}

std::string classNameOf(Display* display, Window window)
{
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0)
        return {};
    std::string name = hint.res_name != nullptr ? hint.res_name : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

void collect(Display* display, Window window, const std::string& className, std::vector<Window>& found)
{
    for (Window child : childrenOf(display, window)) {
        if (classNameOf(display, child) == className)
            found.push_back(child);
        collect(display, child, className, found);
    }
}

// The web view moved into a plug-in's window: shown, and not a top-level window of its own.
std::optional<Box> shownWebView(Display* display)
{
    std::vector<Window> views;
    collect(display, DefaultRootWindow(display), "rotanova-webview", views);
    for (Window view : views) {
        const std::optional<Box> box = boxOf(display, view);
        if (box && box->shown && parentOf(display, view) != DefaultRootWindow(display))
            return box;
    }
    return std::nullopt;
}

std::string describe(const Box& box)
{
    return std::to_string(box.width) + "x" + std::to_string(box.height) + "+" + std::to_string(box.x) + "+"
        + std::to_string(box.y);
}

int fill(Display* display)
{
    const std::optional<Box> view = shownWebView(display);
    if (!view) {
        std::printf("no web view is shown\n");
        return 2;
    }
    const std::optional<Box> plugin = boxOf(display, parentOf(display, view->window));
    const std::optional<Box> area = plugin ? boxOf(display, parentOf(display, plugin->window)) : std::nullopt;
    if (!plugin || !area) {
        std::printf("the web view's windows are gone\n");
        return 2;
    }
    const auto covers = [&](const Box& box) {
        return box.x == 0 && box.y == 0 && box.width == area->width && box.height == area->height;
    };
    std::printf("host's plug-in area %dx%d, plug-in window %s, web view %s\n", area->width, area->height,
                describe(*plugin).c_str(), describe(*view).c_str());
    return covers(*plugin) && covers(*view) ? 0 : 1;
}

int drawn(Display* display)
{
    const std::optional<Box> view = shownWebView(display);
    if (!view) {
        std::printf("no web view is shown\n");
        return 2;
    }
    XImage* image = XGetImage(display, view->window, 0, 0, static_cast<unsigned>(view->width),
                              static_cast<unsigned>(view->height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::printf("the web view's pixels could not be read\n");
        return 1;
    }
    std::set<unsigned long> colours;
    for (int y = 0; y < view->height && colours.size() < 1000; y += 2)
        for (int x = 0; x < view->width && colours.size() < 1000; x += 2)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    std::printf("the web view (%s) shows %zu%s colours\n", describe(*view).c_str(), colours.size(),
                colours.size() >= 1000 ? " or more" : "");
    // A blank window is one colour; the page's rings, text and controls are hundreds.
    return colours.size() >= 64 ? 0 : 1;
}

int menu(Display* display)
{
    for (Window window : childrenOf(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.override_redirect && classNameOf(display, window) == "rotanova-webview") {
            std::printf("a popup menu of %dx%d is shown\n", attributes.width, attributes.height);
            return 0;
        }
    }
    std::printf("no popup menu is shown\n");
    return 1;
}

int close(Display* display, const std::string& className)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = 0;
    for (Window window : childrenOf(display, DefaultRootWindow(display))) {
        const std::optional<Box> box = boxOf(display, window);
        if (!box || !box->shown || classNameOf(display, window) != className)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        ++asked;
    }
    XSync(display, False);
    std::printf("asked %d window(s) of %s to close\n", asked, className.c_str());
    return asked > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-window-probe: no X server (DISPLAY)\n");
        return 3;
    }
    int result = 3;
    if (command == "fill" && argc == 2)
        result = fill(display);
    else if (command == "drawn" && argc == 2)
        result = drawn(display);
    else if (command == "menu" && argc == 2)
        result = menu(display);
    else if (command == "close" && argc == 3)
        result = close(display, argv[2]);
    else
        std::fprintf(stderr, "usage: x11-window-probe fill | drawn | menu | close CLASS\n");
    XCloseDisplay(display);
    return result;
}
