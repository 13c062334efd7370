#pragma once
// The data object of a clip drag: offers one file, by its full path, as CF_HDROP in
// global memory, the form hosts accept for files dropped on a track. Windows only.
// Reference counted; it frees itself (and its path) when the count reaches 0.

#include <ole2.h>
#include <string>

namespace rotanova {
namespace platform {

class FileData : public IDataObject {
public:
    explicit FileData(std::wstring path);
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // A DROPFILES block naming the path; the receiver owns it.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override;

private:
    virtual ~FileData() = default;

    // Every call comes on the UI thread: a plain count is enough.
    ULONG referenceCount = 1;
    std::wstring path;
};

} // namespace platform
} // namespace rotanova
