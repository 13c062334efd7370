/*
 * Plays the source side of an XDND drop over a plain Xlib connection. The search walks a window
 * tree for the property that marks a willing target; the drop then creates a hidden source window,
 * makes it the selection owner and sends the enter and position messages. From there the event
 * loop reacts to the target: its first status triggers the drop message, its selection requests
 * are served with the URI list, and its finished message ends the wait. The messages name the
 * source window, so the replies come back to it.
 */
#include "XdndDrop.hpp"

#include <X11/Xatom.h>
#include <chrono>
#include <poll.h>

namespace rotanova {
namespace testing {

namespace {

constexpr long kXdndVersion = 5;

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

bool isXdndAware(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, atom(display, "XdndAware"), 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data != nullptr)
        XFree(data);
    // A missing property also returns Success, but with type 0, so the type has to be checked too.
    // The version stored in the property is not compared.
    return status == Success && type != 0 && count > 0;
}

void sendClientMessage(Display* display, Window target, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    // Without the flush the message could sit in Xlib's output buffer while the caller waits for
    // an answer.
    XFlush(display);
}

} // namespace

// Searches depth first and tests a window before its children, so an aware parent wins over an
// aware child.
Window findXdndWindow(Display* display, Window top)
{
    if (isXdndAware(display, top))
        return top;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findXdndWindow(display, children[i]);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

DropOutcome dropUris(Display* display, Window target, int x, int y, const std::string& uriList, int patienceMs)
{
    DropOutcome outcome;
    const Atom selection = atom(display, "XdndSelection");
    const Atom uriType = atom(display, "text/uri-list");
    const Atom status = atom(display, "XdndStatus");
    const Atom finished = atom(display, "XdndFinished");
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Ownership comes before the first message because a target may ask for the data as soon as it
    // hears of the drag.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    const auto window = static_cast<long>(source);
    // The version sits in the top byte, so 5 becomes 0x05000000. The clear lowest bit says that
    // the types fit in the three slots that follow.
    sendClientMessage(display, target, atom(display, "XdndEnter"),
                      {window, kXdndVersion << 24, static_cast<long>(uriType), 0, 0});
    // The position packs x above y: (300, 200) gives 300 * 65536 + 200 = 19661000. y must lie in 0
    // to 65535 or it would spill into x.
    sendClientMessage(
        display, target, atom(display, "XdndPosition"),
        {window, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atom(display, "XdndActionCopy"))});

    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (!outcome.finished && std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            // Xlib's queue is empty here, so waiting on the socket misses no event. The 50 ms
            // limit lets the loop check the deadline again.
            pollfd ready{ConnectionNumber(display), POLLIN, 0};
            ::poll(&ready, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.window == source) {
            if (event.xclient.message_type == status) {
                outcome.answered = true;
                outcome.accepted = (event.xclient.data.l[1] & 1) != 0;
                // A target may send several statuses. Each updates the answer, but only the first
                // sends the drop.
                if (!dropped) {
                    // Dropped even when refused: a target must not act on what it refused.
                    dropped = true;
                    sendClientMessage(display, target, atom(display, "XdndDrop"), {window, 0, CurrentTime, 0, 0});
                }
            } else if (event.xclient.message_type == finished) {
                outcome.finished = true;
            }
        } else if (event.type == SelectionRequest && event.xselectionrequest.selection == selection) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            outcome.dataRequested = true;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // Property 0 tells the requestor that the conversion failed. It stays so for targets
            // other than the URI list, and the reply still goes out so that the requestor is not
            // left waiting.
            reply.xselection.property = 0;
            if (request.target == uriType && request.property != 0) {
                XChangeProperty(display, request.requestor, request.property, uriType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uriList.data()),
                                static_cast<int>(uriList.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
    }
    // Destroying the owner window also gives up the selection.
    XDestroyWindow(display, source);
    XSync(display, False);
    return outcome;
}

} // namespace testing
} // namespace rotanova
