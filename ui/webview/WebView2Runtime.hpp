#pragma once
// Where the WebView2 environment comes from, in this order, each place only when the ones
// before it offer nothing usable:
//   1. WebView2Loader.dll beside this module (by its full path, never by bare name: a
//      copy another plug-in loaded into the host, of any version, must not answer);
//   2. a fixed-version runtime named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER;
//   3. the Evergreen runtime as its updater records it: the EdgeUpdate ClientState key,
//      value EBWebView (the version folder), per machine (32-bit view of the registry,
//      where the updater writes on 64-bit Windows, then the native view), then per user;
//   4. the EdgeUpdate Clients key, values pv (the version) and location (the folder of
//      the version folders), in the same places.
// A runtime's own library is <version folder>\EBWebView\x64\EmbeddedBrowserWebView.dll.
// Windows only.

#include "WebView2Interfaces.hpp"

#include <string>
#include <vector>

namespace rotanova {
namespace webview2 {

// The oldest runtime with the interfaces of WebView2Interfaces.hpp (earlier builds had
// other IIDs): an older one is never called.
constexpr wchar_t kOldestRuntimeVersion[] = L"86.0.616.0";

// One runtime found on the machine (places 2 to 4).
struct RuntimeInstall {
    std::wstring versionFolder; // holds EBWebView\x64\EmbeddedBrowserWebView.dll
    std::wstring version; // the version folder's name, pv, or the library's file version; empty if unknown
    std::string place; // where it was found, for the log
    bool fixedVersion = false; // named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
};

// The runtimes places 2 to 4 name, in the order they are tried. A registry value never
// leads out of its folder: pv must be a version (digits and dots), EBWebView an absolute
// path without "." or ".." parts whose last part is a version.
std::vector<RuntimeInstall> runtimeInstalls();

// <version folder>\EBWebView\x64\EmbeddedBrowserWebView.dll
std::wstring runtimeClientPath(const RuntimeInstall& install);

// Whether `version` (digits and dots, up to four numbers) is `oldest` or newer; false
// when it is no version.
bool versionAtLeast(const std::wstring& version, const std::wstring& oldest);

// Starts creating an environment with the user data folder and options: the handler is
// called later (or at once) with the result. Returns the failure to start, with the step
// that failed and the place looked in for the log in `failure`. The library that
// answered stays loaded for the rest of the process, and so does this module (pinned
// before the handler is handed over), as the runtime may call the handler at any time.
HRESULT startEnvironmentCreation(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                 std::string& failure);

} // namespace webview2
} // namespace rotanova
