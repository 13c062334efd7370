#pragma once
// Where the WebView2 environment comes from: the loader (WebView2Loader.dll) beside this
// module or on the DLL search path, else the installed Evergreen runtime, found the way
// its loader finds it. Windows only.

#include "WebView2Interfaces.hpp"

#include <string>
#include <vector>

namespace rotanova {
namespace webview2 {

// One registered installation of the runtime: the version its updater registered
// ("pv") and the folder that holds the version folders ("location", or the default
// folder of that kind of installation when the value is missing).
struct RuntimeRegistration {
    std::wstring version;
    std::wstring folder;
};

// The registrations, in the order they are tried: per machine (the 32-bit view of the
// registry, where the updater writes on 64-bit Windows, then the native view), then
// per user. Versions that are empty, "0.0.0.0" or not made of digits and dots are left
// out. The EdgeUpdate client key of the Evergreen runtime:
// {F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}.
std::vector<RuntimeRegistration> runtimeRegistrations();

// folder\version\EBWebView\x64\EmbeddedBrowserWebView.dll
std::wstring runtimeClientPath(const RuntimeRegistration& registration);

// Starts creating an environment with the user data folder and options: the handler is
// called later (or at once) with the result. Returns the failure to start, with a few
// words for the log in `failure`. The library that answered stays loaded for the rest
// of the process, as its objects may outlive any editor.
HRESULT startEnvironmentCreation(const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                 std::string& failure);

} // namespace webview2
} // namespace rotanova
