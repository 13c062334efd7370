// A recording stand-in of the WebView2 runtime's own library (EmbeddedBrowserWebView.dll)
// and of the loader (WebView2Loader.dll), for the tests of where the editor finds them.
// A test copies it into the places a runtime or a loader is installed; a call to either
// entry appends one line to "<this library's path>.calls.txt": the entry, the module that
// called it and its arguments. Every call fails (E_NOTIMPL) and keeps nothing, so the
// editor stays empty and says why. Its version resource (RecordingRuntime.rc) gives the
// version a fixed-version runtime is known by.

#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::wstring modulePathAt(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return L"(unknown)";
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? L"(unknown)" : std::wstring(path, length);
}

std::string utf8(const wchar_t* text)
{
    if (text == nullptr)
        return "(null)";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return "(not UTF-16)";
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
    result.pop_back();
    return result;
}

void record(const std::string& entry, const void* returnAddress, const std::string& arguments)
{
    const std::wstring own = modulePathAt(reinterpret_cast<const void*>(&record));
    const std::string line = entry + " by " + utf8(modulePathAt(returnAddress).c_str()) + " " + arguments + "\n";
    if (FILE* file = _wfopen((own + L".calls.txt").c_str(), L"ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

} // namespace

extern "C" {

__declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL loaderFlag, int runtimeKind, PCWSTR userDataFolder,
                                                IUnknown* options, IUnknown* handler)
{
    record("CreateWebViewEnvironmentWithOptionsInternal", __builtin_return_address(0),
           "flag=" + std::to_string(loaderFlag) + " kind=" + std::to_string(runtimeKind)
               + " userDataFolder=" + utf8(userDataFolder) + " options=" + (options != nullptr ? "given" : "none")
               + " handler=" + (handler != nullptr ? "given" : "none"));
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder, IUnknown* options,
                                             IUnknown* handler)
{
    record("CreateCoreWebView2EnvironmentWithOptions", __builtin_return_address(0),
           "browserFolder=" + utf8(browserExecutableFolder) + " userDataFolder=" + utf8(userDataFolder) + " options="
               + (options != nullptr ? "given" : "none") + " handler=" + (handler != nullptr ? "given" : "none"));
    return E_NOTIMPL;
}

} // extern "C"
