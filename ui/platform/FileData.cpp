/*
 * Serves one file path to a drop target through OLE's data object interface. A target can list the
 * formats, test one with QueryGetData and fetch it with GetData; the last two share one check, so
 * they accept the same requests. GetData builds a new memory block for each call, so the object
 * keeps no link to what it handed out.
 */
#include "FileData.hpp"

#include <cstring>
#include <shlobj.h>
#include <utility>

namespace rotanova {
namespace platform {

namespace {

// The only form offered: a file list in global memory, for display.
bool isFileListRequest(const FORMATETC* format)
{
    // tymed is a set of flags: a request that names several media passes as long as global memory
    // is among them.
    return format != nullptr && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0
        && format->dwAspect == DVASPECT_CONTENT;
}

} // namespace

FileData::FileData(std::wstring path)
    : path(std::move(path))
{
}

HRESULT STDMETHODCALLTYPE FileData::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *object = static_cast<IDataObject*>(this);
        // The pointer handed out carries its own reference, which the receiver releases.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE FileData::AddRef() { return ++referenceCount; }

ULONG STDMETHODCALLTYPE FileData::Release()
{
    const ULONG count = --referenceCount;
    if (count == 0)
        delete this;
    return count;
}

HRESULT STDMETHODCALLTYPE FileData::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!isFileListRequest(format))
        return DV_E_FORMATETC;
    if (medium == nullptr)
        return E_INVALIDARG;

    // DROPFILES, then the path without its terminator, then two zero characters: the
    // path's terminator and the end of the list.
    const SIZE_T pathBytes = path.size() * sizeof(wchar_t);
    // For a path of 10 characters: 20 bytes of header, 20 of path and 4 of zeros, 44 in all.
    const SIZE_T size = sizeof(DROPFILES) + pathBytes + 2 * sizeof(wchar_t);
    // Zero-filled, so the two closing zero characters need no write of their own.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == nullptr)
        return E_OUTOFMEMORY;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    DROPFILES header{};
    // The list starts right after the header, at this offset in bytes; fWide marks it as UTF-16.
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(bytes, &header, sizeof header);
    if (pathBytes != 0)
        std::memcpy(bytes + sizeof(DROPFILES), path.data(), pathBytes);
    GlobalUnlock(block);

    // Filled in only once the block is complete, so a failed call leaves the medium untouched.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // Null tells ReleaseStgMedium to free the block itself.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FileData::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE FileData::QueryGetData(FORMATETC* format)
{
    return isFileListRequest(format) ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE FileData::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical)
{
    // OLE wants ptd cleared even when the call is not implemented.
    if (canonical != nullptr)
        canonical->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FileData::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE FileData::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats)
{
    if (formats == nullptr)
        return E_POINTER;
    if (direction != DATADIR_GET) {
        *formats = nullptr;
        return E_NOTIMPL;
    }
    // Must match what isFileListRequest accepts; the -1 stands for the whole content.
    FORMATETC fileList = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &fileList, formats);
}

HRESULT STDMETHODCALLTYPE FileData::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE FileData::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT STDMETHODCALLTYPE FileData::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

} // namespace platform
} // namespace rotanova
