// X errors about windows that went away while a test only looked at them.
//
// A test that walks another program's windows lists them first and asks about each one
// after: a window the program destroys in between answers BadWindow (or BadDrawable), and
// Xlib's own handler ends the whole process for that. While a VanishedWindowErrors lives,
// such errors on requests that only read (attributes, tree, properties, geometry, pixels,
// coordinates; an image of a window unmapped meanwhile) are recorded and ignored: the failed call returns its failure
// value and the caller treats the window as absent. Every other error still goes to the handler that was there before,
// which by default ends the process with Xlib's message.

#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace rotanova::hosts {

class VanishedWindowErrors {
public:
    VanishedWindowErrors();
    ~VanishedWindowErrors();
    VanishedWindowErrors(const VanishedWindowErrors&) = delete;
    VanishedWindowErrors& operator=(const VanishedWindowErrors&) = delete;

    // The windows and drawables found gone since this was made, in order.
    std::vector<XID> vanished() const;
    // "0x400007 0x40000a" or "none".
    std::string describe() const;
};

} // namespace rotanova::hosts
