#pragma once
// The drop source of a clip drag: tells the system's drag loop when to drop or cancel.
// Windows only. Reference counted; it frees itself when the count reaches 0.

#include <ole2.h>

namespace rotanova {
namespace platform {

class DragSource : public IDropSource {
public:
    DragSource() = default;
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Escape cancels; the left button held goes on; the button released drops.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

private:
    virtual ~DragSource() = default;

    // Every call comes on the UI thread: a plain count is enough.
    ULONG referenceCount = 1;
};

} // namespace platform
} // namespace rotanova
