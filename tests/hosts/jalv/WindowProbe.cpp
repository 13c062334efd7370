/*
 * Walks the X server's window tree to find the web view by its WM_CLASS name, then prints one line
 * about it and returns an exit status. The commands at the end build on a few lookups: childrenOf
 * lists windows, collect gathers those of one name at any depth, and shownWebView picks the first
 * one that is shown inside another window. Other programs can destroy a window between two calls,
 * so each lookup has an empty answer (no children, 0, nullopt, an empty name) that callers test
 * before going on.
 */
#include "WindowProbe.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <set>

namespace rotanova::hosts::probe {

// When the query fails, the list is empty and `*parent` keeps the value the caller gave it.
std::vector<Window> WindowTree::childrenOf(Window window, Window* parent)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(display_, window, &root, &up, &children, &count) != 0) {
        if (children != nullptr) {
            result.assign(children, children + count);
            XFree(children);
        }
        if (parent != nullptr)
            *parent = up;
    }
    // The list is already copied here, so a window the callback destroys is still returned and the
    // caller meets it as gone. parentOf comes through here too.
    if (afterListing && !result.empty())
        afterListing(result);
    return result;
}

// Gives 0 for the root window as well as for a window that is gone.
Window WindowTree::parentOf(Window window)
{
    Window parent = 0;
    childrenOf(window, &parent);
    return parent;
}

// x and y are relative to the parent window, not the screen. `shown` needs every ancestor mapped
// too: a mapped window in an unmapped parent is not viewable.
std::optional<Box> WindowTree::boxOf(Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
        return std::nullopt;
    return Box{window,
               attributes.x,
               attributes.y,
               attributes.width,
               attributes.height,
               attributes.map_state == IsViewable,
               attributes.override_redirect != 0};
}

// Gives the instance name, the first of the two WM_CLASS strings. Xlib allocates both, so both are
// freed although one is used.
std::string WindowTree::classNameOf(Window window)
{
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) == 0)
        return {};
    std::string name = hint.res_name != nullptr ? hint.res_name : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

namespace {

constexpr char kWebViewClass[] = "rotanova-webview";

// Depth first, each window before its children, and on below a match. A child that has gone yields
// no name and no children, which ends its branch.
void collect(WindowTree& tree, Window window, const std::string& className, std::vector<Window>& found)
{
    for (Window child : tree.childrenOf(window)) {
        if (tree.classNameOf(child) == className)
            found.push_back(child);
        collect(tree, child, className, found);
    }
}

// The web view moved into a plug-in's window: shown, and not a top-level window of its own.
std::optional<Box> shownWebView(WindowTree& tree)
{
    const Window root = DefaultRootWindow(tree.display());
    std::vector<Window> views;
    collect(tree, root, kWebViewClass, views);
    for (Window view : views) {
        const std::optional<Box> box = tree.boxOf(view);
        if (box && box->shown) {
            // 0 means the view went after boxOf saw it; root means it is a top-level window, such
            // as a popup menu.
            const Window parent = tree.parentOf(view);
            if (parent != 0 && parent != root)
                return box;
        }
    }
    return std::nullopt;
}

int noWebView(WindowTree& tree)
{
    std::printf("no web view is shown (windows gone while looking: %s)\n", tree.vanished().c_str());
    return 2;
}

std::string describe(const Box& box)
{
    return std::to_string(box.width) + "x" + std::to_string(box.height) + "+" + std::to_string(box.x) + "+"
        + std::to_string(box.y);
}

} // namespace

int fill(WindowTree& tree)
{
    const std::optional<Box> view = shownWebView(tree);
    if (!view)
        return noWebView(tree);
    // Two steps up from the web view: its parent is the plug-in's window, and that one's parent is
    // the host's area.
    const std::optional<Box> plugin = tree.boxOf(tree.parentOf(view->window));
    const std::optional<Box> area = plugin ? tree.boxOf(tree.parentOf(plugin->window)) : std::nullopt;
    if (!plugin || !area) {
        std::printf("the web view's windows are gone (%s)\n", tree.vanished().c_str());
        return 2;
    }
    // Offsets count from each window's own parent, so both must be 0. In an area of 800x600, a
    // view of 800x580+0+0 fails.
    const auto covers = [&](const Box& box) {
        return box.x == 0 && box.y == 0 && box.width == area->width && box.height == area->height;
    };
    std::printf("host's plug-in area %dx%d, plug-in window %s, web view %s\n", area->width, area->height,
                describe(*plugin).c_str(), describe(*view).c_str());
    return covers(*plugin) && covers(*view) ? 0 : 1;
}

int drawn(WindowTree& tree)
{
    const std::optional<Box> view = shownWebView(tree);
    if (!view)
        return noWebView(tree);
    XImage* image = XGetImage(tree.display(), view->window, 0, 0, static_cast<unsigned>(view->width),
                              static_cast<unsigned>(view->height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::printf("the web view's pixels could not be read (windows gone: %s)\n", tree.vanished().c_str());
        return 1;
    }
    // Samples every second pixel both ways, 120000 for 800x600, and stops at 1000 colours, well
    // past the 64 needed.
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

int menu(WindowTree& tree)
{
    // Only the root's direct children are looked at, as a popup is a top-level window.
    for (Window window : tree.childrenOf(DefaultRootWindow(tree.display()))) {
        const std::optional<Box> box = tree.boxOf(window);
        if (box && box->shown && box->overrideRedirect && tree.classNameOf(window) == kWebViewClass) {
            std::printf("a popup menu of %dx%d is shown\n", box->width, box->height);
            return 0;
        }
    }
    std::printf("no popup menu is shown (windows gone while looking: %s)\n", tree.vanished().c_str());
    return 1;
}

int origin(WindowTree& tree)
{
    const std::optional<Box> view = shownWebView(tree);
    if (!view)
        return noWebView(tree);
    // boxOf's offsets stop at the parent, so the server translates the view's corner to the root:
    // a view at 0,0 in windows at 0,0 and 100,50 prints "100 50".
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(tree.display(), view->window, DefaultRootWindow(tree.display()), 0, 0, &x, &y, &child)) {
        std::printf("the web view went away (%s)\n", tree.vanished().c_str());
        return 2;
    }
    std::printf("%d %d\n", x, y);
    return 0;
}

int close(WindowTree& tree, const std::string& className)
{
    Display* display = tree.display();
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = 0;
    for (Window window : tree.childrenOf(DefaultRootWindow(display))) {
        const std::optional<Box> box = tree.boxOf(window);
        if (!box || !box->shown || tree.classNameOf(window) != className)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        XSendEvent(display, window, False, NoEventMask, &event);
        ++asked;
    }
    // Sends the queued messages and waits for the server to process them, so errors for windows
    // gone meanwhile arrive before vanished() is read. It does not wait for the windows to close.
    XSync(display, False);
    std::printf("asked %d window(s) of %s to close (windows gone while looking: %s)\n", asked, className.c_str(),
                tree.vanished().c_str());
    return asked > 0 ? 0 : 1;
}

} // namespace rotanova::hosts::probe
