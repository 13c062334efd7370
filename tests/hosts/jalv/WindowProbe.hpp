// What the jalv test needs to see of a host's windows on an X server without a window
// manager (the commands of x11-window-probe). Other programs create and destroy windows
// while the probe walks the tree: a window gone between its listing and the probe's look at
// it counts as absent, and the walk goes on.

#pragma once

#include "VanishedWindowErrors.hpp"

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rotanova::hosts::probe {

struct Box {
    Window window = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool shown = false;
    bool overrideRedirect = false;
};

class WindowTree {
public:
    explicit WindowTree(Display* display)
        : display_(display)
    {
    }

    Display* display() const { return display_; }
    std::vector<Window> childrenOf(Window window, Window* parent = nullptr);
    Window parentOf(Window window);
    std::optional<Box> boxOf(Window window);
    std::string classNameOf(Window window);
    // The windows found gone while looking, for a failure's message.
    std::string vanished() const { return errors_.describe(); }

    // Called with every list of children read, before any of them is looked at.
    std::function<void(const std::vector<Window>&)> afterListing;

private:
    Display* display_;
    VanishedWindowErrors errors_;
};

// Each prints what it found and returns the probe's exit status:
// fill: 0 when the shown web view and the plug-in's window cover the host's plug-in area
//       exactly, 1 when not, 2 when no web view is shown;
int fill(WindowTree& tree);
// drawn: 0 when the web view shows a drawn page (many colours), 1 when not, 2 when none is shown;
int drawn(WindowTree& tree);
// menu: 0 when the web view shows a popup menu (a shown override-redirect top-level window
//       of the helper's), 1 when not;
int menu(WindowTree& tree);
// origin: prints "X Y", the shown web view's top-left corner on the screen; 2 when none is shown;
int origin(WindowTree& tree);
// close: asks every shown top-level window of that WM_CLASS name to close
//        (WM_DELETE_WINDOW), as a window manager does; 1 when there is none.
int close(WindowTree& tree, const std::string& className);

} // namespace rotanova::hosts::probe
