#pragma once
// Drops a list of URIs on an X11 window the way a file manager or a browser does (the
// XDND protocol, version 5), from a source window of the test's own, so a test can
// see what the window under the pointer does with it.

#include <string>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#undef Bool

namespace rotanova {
namespace testing {

struct DropOutcome {
    bool answered = false; // the target sent a status for the pointer's position
    bool accepted = false; // ... saying it would take the drop
    bool dataRequested = false; // the target asked for the dropped URIs
    bool finished = false; // the target said it is done with the drop
};

// The first window below `top` (itself included) that says it takes part in XDND, or 0.
Window findXdndWindow(Display* display, Window top);

// Offers `uriList` ("text/uri-list": URIs, each ended by CR LF) at the root position
// (x, y) over `target`, drops it whatever the answer, and hands the data over when
// asked. Returns once the target has finished, or after `patienceMs`.
DropOutcome dropUris(Display* display, Window target, int x, int y, const std::string& uriList, int patienceMs);

} // namespace testing
} // namespace rotanova
