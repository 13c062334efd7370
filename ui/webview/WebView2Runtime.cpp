#include "WebView2Runtime.hpp"

#include <windows.h>

namespace rotanova {
namespace webview2 {

namespace {

constexpr wchar_t kClientKey[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kLoaderName[] = L"WebView2Loader.dll";

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(value, length);
}

std::wstring registryText(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t text[MAX_PATH] = {};
    DWORD size = sizeof text - sizeof(wchar_t); // room for a terminator the value may lack
    DWORD type = 0;
    const LONG result = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    return std::wstring(text);
}

// A version folder's name: digits and dots only, so that a registry value can never
// lead out of the runtime's folder.
bool usableVersion(const std::wstring& version)
{
    if (version.empty() || version == L"0.0.0.0")
        return false;
    for (wchar_t c : version) {
        if (c != L'.' && (c < L'0' || c > L'9'))
            return false;
    }
    return true;
}

std::wstring withoutTrailingSeparator(std::wstring folder)
{
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

// The module this code is part of (the plug-in), not the host's program.
std::wstring thisModuleFolder()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&thisModuleFolder), &module))
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    const std::size_t separator = folder.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator);
}

HMODULE loadLoader()
{
    const std::wstring folder = thisModuleFolder();
    if (!folder.empty()) {
        const std::wstring beside = folder + L"\\" + kLoaderName;
        if (HMODULE module = LoadLibraryW(beside.c_str()))
            return module;
    }
    // The system's search order, as for any program that links the loader.
    return LoadLibraryW(kLoaderName);
}

} // namespace

std::vector<RuntimeRegistration> runtimeRegistrations()
{
    struct Place {
        HKEY root;
        const wchar_t* prefix;
        REGSAM view;
        bool perUser;
    };
    static const Place places[] = {
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\", KEY_WOW64_32KEY, false},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\", KEY_WOW64_64KEY, false},
        {HKEY_CURRENT_USER, L"Software\\", 0, true},
    };
    std::vector<RuntimeRegistration> found;
    for (const Place& place : places) {
        const std::wstring key = std::wstring(place.prefix) + kClientKey;
        RuntimeRegistration registration;
        registration.version = registryText(place.root, key, L"pv", place.view);
        if (!usableVersion(registration.version))
            continue;
        registration.folder = withoutTrailingSeparator(registryText(place.root, key, L"location", place.view));
        if (registration.folder.empty()) {
            const std::wstring base
                = place.perUser ? environmentValue(L"LOCALAPPDATA") : environmentValue(L"ProgramFiles(x86)");
            if (base.empty())
                continue;
            registration.folder = withoutTrailingSeparator(base) + L"\\Microsoft\\EdgeWebView\\Application";
        }
        found.push_back(registration);
    }
    return found;
}

std::wstring runtimeClientPath(const RuntimeRegistration& registration)
{
    return registration.folder + L"\\" + registration.version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

HRESULT startEnvironmentCreation(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                 std::string& failure)
{
    // Looked up afresh for every editor, so that a runtime installed while the host
    // runs is found the next time the editor opens. A library that answers stays
    // loaded (a loaded one is only counted once more).
    if (HMODULE loader = loadLoader()) {
        const auto create = reinterpret_cast<CreateEnvironmentWithOptions>(
            reinterpret_cast<void*>(GetProcAddress(loader, kCreateEnvironmentWithOptionsName)));
        if (create == nullptr) {
            FreeLibrary(loader);
            failure = "WebView2Loader.dll has no CreateCoreWebView2EnvironmentWithOptions";
            return E_NOINTERFACE;
        }
        const HRESULT result = create(nullptr, userDataFolder.c_str(), options, handler);
        if (FAILED(result))
            failure = "WebView2Loader.dll refused to create the environment";
        return result;
    }

    for (const RuntimeRegistration& registration : runtimeRegistrations()) {
        const std::wstring client = runtimeClientPath(registration);
        if (GetFileAttributesW(client.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        // Its own folder first for the libraries it needs.
        HMODULE runtime = LoadLibraryExW(client.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (runtime == nullptr)
            continue;
        const auto create = reinterpret_cast<CreateEnvironmentInternal>(
            reinterpret_cast<void*>(GetProcAddress(runtime, kCreateEnvironmentInternalName)));
        if (create == nullptr) {
            FreeLibrary(runtime);
            continue;
        }
        const HRESULT result = create(TRUE, kRuntimeKindEvergreen, userDataFolder.c_str(), options, handler);
        if (FAILED(result))
            failure = "the WebView2 runtime refused to create the environment";
        return result;
    }
    failure = "no WebView2 runtime found";
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

} // namespace webview2
} // namespace rotanova
