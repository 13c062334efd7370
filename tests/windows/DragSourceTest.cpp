// The drop source decides, on every turn of the system's drag loop, whether the drag
// goes on, drops or is cancelled.

#include "DragSource.hpp"

#include <gtest/gtest.h>

using rotanova::platform::DragSource;

namespace {

// Owns the one reference a new source starts with. The check on release fails if a test leaves a
// reference behind or gives back too many.
struct Held {
    DragSource* source = new DragSource();
    ~Held() { EXPECT_EQ(source->Release(), 0u); }
};

} // namespace

// Escape is decided before the buttons, so it cancels even with the left button held. Otherwise
// only the left button's bit counts: shift beside it changes nothing, and the right button alone
// is a release.
TEST(DragSource, EscapeCancelsHeldButtonGoesOnReleasedButtonDrops)
{
    const struct {
        const char* what;
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    } cases[] = {
        {"escape", TRUE, 0, DRAGDROP_S_CANCEL},
        {"escape with the button held", TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {"button held", FALSE, MK_LBUTTON, S_OK},
        {"button held with shift", FALSE, MK_LBUTTON | MK_SHIFT, S_OK},
        {"button released", FALSE, 0, DRAGDROP_S_DROP},
        {"only the right button", FALSE, MK_RBUTTON, DRAGDROP_S_DROP},
    };
    Held held;
    for (const auto& c : cases)
        EXPECT_EQ(held.source->QueryContinueDrag(c.escape, c.keys), c.answer) << c.what;
}

TEST(DragSource, LeavesTheCursorsToTheSystem)
{
    Held held;
    for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE})
        EXPECT_EQ(held.source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST(DragSource, HandsOutItselfOnlyAsDropSourceOrUnknown)
{
    const struct {
        const char* what;
        const IID& iid;
        bool offered;
    } cases[] = {
        {"IUnknown", IID_IUnknown, true},
        {"IDropSource", IID_IDropSource, true},
        {"IDataObject", IID_IDataObject, false},
    };
    Held held;
    for (const auto& c : cases) {
        // Starts as a non-null pointer so that the refused case proves QueryInterface cleared it.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(held.source->QueryInterface(c.iid, &object), c.offered ? S_OK : E_NOINTERFACE) << c.what;
        if (c.offered) {
            EXPECT_EQ(object, static_cast<IDropSource*>(held.source)) << c.what;
            // A successful query adds a reference, taking the count from 1 to 2. Giving it back
            // must leave 1, the one Held releases.
            EXPECT_EQ(held.source->Release(), 1u) << c.what;
        } else {
            EXPECT_EQ(object, nullptr) << c.what;
        }
    }
}
