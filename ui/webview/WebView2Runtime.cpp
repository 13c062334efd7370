#include "WebView2Runtime.hpp"

#include "platform/WideText.hpp"

#include <windows.h>

namespace rotanova {
namespace webview2 {

namespace {

constexpr wchar_t kClientGuid[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClientStateKey[] = L"Microsoft\\EdgeUpdate\\ClientState\\";
constexpr wchar_t kClientsKey[] = L"Microsoft\\EdgeUpdate\\Clients\\";
constexpr wchar_t kLoaderName[] = L"WebView2Loader.dll";
constexpr wchar_t kFixedFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
// The runtime kinds of the internal entry: 0 for the installed Evergreen runtime, 1 for
// a fixed-version runtime in a folder of the caller's choosing (as the open loaders
// pass them; not documented).
constexpr int kRuntimeKindFixedVersion = 1;

// The registry places of the updater's keys, in the order they are tried.
struct RegistryPlace {
    HKEY root;
    const wchar_t* software;
    REGSAM view;
    const char* name; // for the log
    bool perUser;
};
const RegistryPlace kRegistryPlaces[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\", KEY_WOW64_32KEY, "HKLM (32-bit view)", false},
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\", KEY_WOW64_64KEY, "HKLM (64-bit view)", false},
    {HKEY_CURRENT_USER, L"Software\\", 0, "HKCU", true},
};

std::string utf8(const std::wstring& text) { return platform::utf8FromWide(text); }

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
    wchar_t text[1024] = {};
    DWORD size = sizeof text - sizeof(wchar_t); // room for a terminator the value may lack
    DWORD type = 0;
    const LONG result = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring();
    return std::wstring(text);
}

// A version folder's name: digits and dots only.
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

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring withoutTrailingSeparator(std::wstring folder)
{
    while (folder.size() > 3 && isSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

// The version of a version folder's path (EBWebView), or empty when the path is not
// absolute, has a "." or ".." part (it could lead anywhere) or does not end in a version.
std::wstring versionFolderName(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && isSeparator(path[2])
        && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    const bool share = path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]);
    if (!drive && !share)
        return std::wstring();
    std::wstring part;
    for (std::size_t i = 2; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (part == L"." || part == L"..")
                return std::wstring();
            if (i < path.size())
                part.clear();
        } else {
            part += path[i];
        }
    }
    return usableVersion(part) ? part : std::wstring();
}

// The file version a library carries in its version resource, or empty.
std::wstring fileVersion(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return std::wstring();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr
        || length < sizeof *info)
        return std::wstring();
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) + L"."
        + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionLS));
}

// Up to four numbers of up to nine digits, separated by dots.
bool parseVersion(const std::wstring& text, unsigned long (&numbers)[4])
{
    std::size_t count = 0;
    std::size_t digits = 0;
    numbers[0] = numbers[1] = numbers[2] = numbers[3] = 0;
    for (wchar_t c : text) {
        if (c == L'.') {
            if (digits == 0 || ++count == 4)
                return false;
            digits = 0;
        } else if (c >= L'0' && c <= L'9' && digits < 9) {
            numbers[count] = numbers[count] * 10 + static_cast<unsigned long>(c - L'0');
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// The module this code is part of (the plug-in), not the host's program.
HMODULE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

std::wstring thisModuleFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(thisModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    const std::size_t separator = folder.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : folder.substr(0, separator);
}

// The runtime keeps the handlers we give it and calls them whenever it likes, from code
// of ours; a host may unload a plug-in as soon as its last instance is gone, and a call
// after that would jump into freed memory in the host's process. So once a handler is
// handed over, this module stays loaded until the process ends.
void pinThisModule()
{
    static bool pinned = false;
    if (pinned)
        return;
    HMODULE module = nullptr;
    pinned = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<LPCWSTR>(&pinThisModule), &module)
        != FALSE;
}

template <typename Function> Function entryOf(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

} // namespace

std::vector<RuntimeInstall> runtimeInstalls()
{
    std::vector<RuntimeInstall> found;

    const std::wstring fixed = environmentValue(kFixedFolderVariable);
    if (!fixed.empty()) {
        RuntimeInstall install;
        install.versionFolder = withoutTrailingSeparator(fixed);
        install.version = fileVersion(runtimeClientPath(install));
        install.place = utf8(kFixedFolderVariable);
        install.fixedVersion = true;
        found.push_back(install);
    }

    for (const RegistryPlace& place : kRegistryPlaces) {
        const std::wstring key = std::wstring(place.software) + kClientStateKey + kClientGuid;
        RuntimeInstall install;
        install.versionFolder = withoutTrailingSeparator(registryText(place.root, key, L"EBWebView", place.view));
        install.version = versionFolderName(install.versionFolder);
        if (install.version.empty())
            continue;
        install.place = std::string(place.name) + " " + utf8(key) + " EBWebView";
        found.push_back(install);
    }

    for (const RegistryPlace& place : kRegistryPlaces) {
        const std::wstring key = std::wstring(place.software) + kClientsKey + kClientGuid;
        RuntimeInstall install;
        install.version = registryText(place.root, key, L"pv", place.view);
        if (!usableVersion(install.version))
            continue;
        std::wstring location = withoutTrailingSeparator(registryText(place.root, key, L"location", place.view));
        if (location.empty()) {
            const std::wstring base
                = place.perUser ? environmentValue(L"LOCALAPPDATA") : environmentValue(L"ProgramFiles(x86)");
            if (base.empty())
                continue;
            location = withoutTrailingSeparator(base) + L"\\Microsoft\\EdgeWebView\\Application";
        }
        // pv is digits and dots: the version folder is inside `location`.
        install.versionFolder = location + L"\\" + install.version;
        install.place = std::string(place.name) + " " + utf8(key) + " pv, location";
        found.push_back(install);
    }
    return found;
}

std::wstring runtimeClientPath(const RuntimeInstall& install)
{
    return install.versionFolder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

bool versionAtLeast(const std::wstring& version, const std::wstring& oldest)
{
    unsigned long have[4];
    unsigned long need[4];
    if (!parseVersion(version, have) || !parseVersion(oldest, need))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (have[i] != need[i])
            return have[i] > need[i];
    }
    return true;
}

HRESULT startEnvironmentCreation(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                 std::string& failure)
{
    // Looked up afresh for every editor, so that a runtime installed while the host
    // runs is found the next time the editor opens. A library that answers stays
    // loaded (a loaded one is only counted once more). What was found and not used is
    // named in the log line when nothing answers.
    std::vector<std::string> passedOver;

    const std::wstring moduleFolder = thisModuleFolder();
    const std::wstring loaderPath = moduleFolder + L"\\" + kLoaderName;
    if (!moduleFolder.empty() && GetFileAttributesW(loaderPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string where = utf8(loaderPath);
        // The full path: never a copy of that name that is already loaded, or one on the search path.
        if (HMODULE loader = LoadLibraryExW(loaderPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
            if (const auto create = entryOf<CreateEnvironmentWithOptions>(loader, kCreateEnvironmentWithOptionsName)) {
                pinThisModule();
                const HRESULT result = create(nullptr, userDataFolder.c_str(), options, handler);
                if (FAILED(result))
                    failure = "the WebView2 loader " + where + " refused to create the environment";
                return result;
            }
            FreeLibrary(loader);
            passedOver.push_back(where + " has no " + kCreateEnvironmentWithOptionsName);
        } else {
            passedOver.push_back(where + " could not be loaded (error " + std::to_string(GetLastError()) + ")");
        }
    }

    for (const RuntimeInstall& install : runtimeInstalls()) {
        const std::wstring client = runtimeClientPath(install);
        const std::string where = utf8(client) + " (" + install.place + ")";
        if (GetFileAttributesW(client.c_str()) == INVALID_FILE_ATTRIBUTES) {
            passedOver.push_back("nothing at " + where);
            continue;
        }
        if (!versionAtLeast(install.version, kOldestRuntimeVersion)) {
            passedOver.push_back("version " + (install.version.empty() ? std::string("unknown") : utf8(install.version))
                                 + " at " + where + ", the editor needs " + utf8(kOldestRuntimeVersion) + " or newer");
            continue;
        }
        // Its own folder first for the libraries it needs.
        HMODULE runtime = LoadLibraryExW(client.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (runtime == nullptr) {
            passedOver.push_back(where + " could not be loaded (error " + std::to_string(GetLastError()) + ")");
            continue;
        }
        const auto create = entryOf<CreateEnvironmentInternal>(runtime, kCreateEnvironmentInternalName);
        if (create == nullptr) {
            FreeLibrary(runtime);
            passedOver.push_back(where + " has no " + kCreateEnvironmentInternalName);
            continue;
        }
        pinThisModule();
        const HRESULT result = create(TRUE, install.fixedVersion ? kRuntimeKindFixedVersion : kRuntimeKindEvergreen,
                                      userDataFolder.c_str(), options, handler);
        if (FAILED(result))
            failure = "the WebView2 runtime " + where + " refused to create the environment";
        return result;
    }

    if (passedOver.empty()) {
        failure = "no WebView2 runtime found: no " + utf8(loaderPath) + ", no " + utf8(kFixedFolderVariable)
            + ", no version in Software\\" + utf8(kClientStateKey) + utf8(kClientGuid) + " (EBWebView) or "
            + utf8(kClientsKey) + utf8(kClientGuid) + " (pv) under HKLM (32-bit and 64-bit views) or HKCU";
    } else {
        failure = "no usable WebView2 runtime found: " + joined(passedOver);
    }
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

} // namespace webview2
} // namespace rotanova
