/*
 * Answers OLE's drag loop from the key state it passes in, and manages its own lifetime by
 * reference count, starting with one reference held by the creator.
 */
#include "DragSource.hpp"

namespace rotanova {
namespace platform {

HRESULT STDMETHODCALLTYPE DragSource::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DragSource::AddRef() { return ++referenceCount; }

ULONG STDMETHODCALLTYPE DragSource::Release()
{
    // Kept in a local because the member is gone after delete.
    const ULONG count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT STDMETHODCALLTYPE DragSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Tested first, so Escape cancels even when the button is already up.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) != 0)
        return S_OK;
    return DRAGDROP_S_DROP;
}

HRESULT STDMETHODCALLTYPE DragSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

} // namespace platform
} // namespace rotanova
