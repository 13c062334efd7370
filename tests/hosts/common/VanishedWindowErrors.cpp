/*
 * Filters the process's X errors while at least one VanishedWindowErrors lives. The first object
 * installs onError and the last one to go restores the handler found before; in between, onError
 * records the errors about vanished windows and passes the others on. The objects share one record
 * and one count, both changed under recordLock.
 */
#include "VanishedWindowErrors.hpp"

#include <X11/Xproto.h>

#include <cstdio>
#include <mutex>

namespace rotanova::hosts {
namespace {

// Xlib keeps one error handler for the whole process, so the record is the process's too.
std::mutex recordLock;
std::vector<XID> record;
XErrorHandler outerHandler = nullptr;
int installed = 0;

// Requests that change something are left out, so a BadWindow from mapping a window still reaches
// the outer handler.
bool onlyReads(unsigned char request)
{
    switch (request) {
    case X_GetWindowAttributes:
    case X_GetGeometry:
    case X_QueryTree:
    case X_GetProperty:
    case X_ListProperties:
    case X_TranslateCoords:
    case X_GetImage:
        return true;
    default:
        return false;
    }
}

int onError(Display* display, XErrorEvent* error)
{
    // An image of a window unmapped since it was found is refused with BadMatch.
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable
        || (error->error_code == BadMatch && error->request_code == X_GetImage);
    if (gone && onlyReads(error->request_code)) {
        const std::lock_guard<std::mutex> hold(recordLock);
        record.push_back(error->resourceid);
        return 0;
    }
    // The lock is held only in the branch above, so the outer handler runs without it.
    return outerHandler != nullptr ? outerHandler(display, error) : 0;
}

} // namespace

VanishedWindowErrors::VanishedWindowErrors()
{
    const std::lock_guard<std::mutex> hold(recordLock);
    record.clear();
    // Only the first object saves the old handler. A nested one would save onError itself, which
    // would then call itself without end.
    if (installed++ == 0)
        outerHandler = XSetErrorHandler(onError);
}

VanishedWindowErrors::~VanishedWindowErrors()
{
    const std::lock_guard<std::mutex> hold(recordLock);
    if (--installed == 0)
        XSetErrorHandler(outerHandler);
}

std::vector<XID> VanishedWindowErrors::vanished() const
{
    const std::lock_guard<std::mutex> hold(recordLock);
    return record;
}

std::string VanishedWindowErrors::describe() const
{
    // Works on a copy, so the lock is not held while the text is built.
    const std::vector<XID> gone = vanished();
    if (gone.empty())
        return "none";
    std::string text;
    for (XID id : gone) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "%s0x%lx", text.empty() ? "" : " ", id);
        text += hex;
    }
    return text;
}

} // namespace rotanova::hosts
