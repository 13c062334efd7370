// x11-window-probe: what the jalv test needs to see of a host's windows (WindowProbe.hpp).
//   x11-window-probe fill | drawn | menu | origin | close CLASS
// Exit status as WindowProbe.hpp says for each command; 3 without an X server or on a
// usage error.

#include "WindowProbe.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace rotanova::hosts::probe;
    const std::string command = argc > 1 ? argv[1] : "";
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11-window-probe: no X server (DISPLAY)\n");
        return 3;
    }
    int result = 3;
    {
        WindowTree tree(display);
        if (command == "fill" && argc == 2)
            result = fill(tree);
        else if (command == "drawn" && argc == 2)
            result = drawn(tree);
        else if (command == "menu" && argc == 2)
            result = menu(tree);
        else if (command == "origin" && argc == 2)
            result = origin(tree);
        else if (command == "close" && argc == 3)
            result = close(tree, argv[2]);
        else
            std::fprintf(stderr, "usage: x11-window-probe fill | drawn | menu | origin | close CLASS\n");
    }
    XCloseDisplay(display);
    return result;
}
