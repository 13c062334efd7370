// Where the editor finds the WebView2 runtime on a machine set up as the runtime's
// installers and other plug-ins leave it: the recording stand-in (webview2-recorder/),
// copied into each place a runtime or a loader can be, tells which library the editor
// called, through which entry and from which module. Each case opens the editor in our
// test host on a real window; the recorder refuses the call, so every case ends in an
// empty editor with one log line that names the library called (or why none was), and a
// plug-in that plays as before.
//
// The registry keys are written in the test's own Wine prefix (CMakeLists.txt makes a
// fresh one for every run) and removed after each case. The case of the loader beside
// the module runs in a process of its own: it loads a second copy of the module.

#include "EditorTestSupport.hpp"
#include "RegistryValues.hpp"
#include "ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <shlobj.h>
#include <string>
#include <vector>

#include "WindowsEditorHost.hpp"

#ifndef ROTANOVA_WEBVIEW2_RECORDER
#error "ROTANOVA_WEBVIEW2_RECORDER names the recording stand-in of the runtime's library"
#endif

using namespace rotanova::hosts;
using namespace rotanova::testing;

namespace {

constexpr wchar_t kClientGuid[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr char kRuntimeEntry[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr char kLoaderEntry[] = "CreateCoreWebView2EnvironmentWithOptions";
constexpr char kRefused[] = "0x80004001"; // E_NOTIMPL, the recorder's answer

enum class Kind {
    ClientState, // EBWebView: the version folder
    Clients, // pv and location
    FixedFolder, // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (the version is the library's own)
    EscapingClientState, // EBWebView through "..": must never be followed
    ForeignLoader, // a WebView2Loader.dll another plug-in loaded, its folder on the search path
    LoaderBeside, // WebView2Loader.dll beside a copy of the module
};

enum class Where { Machine32, Machine64, User, Nowhere };

struct Install {
    const char* id;
    Kind kind;
    Where where;
    const wchar_t* version;
};

struct InstallCase {
    const char* name;
    std::vector<Install> installs;
    const char* called; // the install whose library the editor must call; null: none
    std::vector<std::string> logged; // besides the library called, in the log line
};

const InstallCase kInstallCases[] = {
    {"ClientStatePerMachine32BitView",
     {{"machine", Kind::ClientState, Where::Machine32, L"120.0.2210.91"},
      {"clients", Kind::Clients, Where::Machine32, L"121.0.2277.83"}},
     "machine",
     {"HKLM (32-bit view) SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\"}},
    {"ClientStatePerMachine64BitView",
     {{"machine", Kind::ClientState, Where::Machine64, L"120.0.2210.91"},
      {"user", Kind::ClientState, Where::User, L"121.0.2277.83"}},
     "machine",
     {"HKLM (64-bit view)"}},
    {"ClientStatePerUser",
     {{"user", Kind::ClientState, Where::User, L"120.0.2210.91"},
      {"clients", Kind::Clients, Where::Machine32, L"121.0.2277.83"}},
     "user",
     {"HKCU Software\\Microsoft\\EdgeUpdate\\ClientState\\"}},
    {"ClientsVersionAndLocationOnly",
     {{"clients", Kind::Clients, Where::User, L"120.0.2210.91"}},
     "clients",
     {"HKCU Software\\Microsoft\\EdgeUpdate\\Clients\\", "pv, location"}},
    {"FixedVersionFolderFromTheEnvironment",
     {{"fixed", Kind::FixedFolder, Where::Nowhere, nullptr},
      {"user", Kind::ClientState, Where::User, L"120.0.2210.91"}},
     "fixed",
     {"(WEBVIEW2_BROWSER_EXECUTABLE_FOLDER)"}},
    {"Version80IsNeverCalled",
     {{"old", Kind::ClientState, Where::User, L"80.0.361.111"}},
     nullptr,
     {"version 80.0.361.111 at ", "the editor needs 86.0.616.0 or newer"}},
    {"Version80IsPassedOverForANewerOne",
     {{"old", Kind::ClientState, Where::Machine32, L"80.0.361.111"},
      {"clients", Kind::Clients, Where::User, L"120.0.2210.91"}},
     "clients",
     {}},
    {"ARegistryValueNeverLeadsOutOfItsFolder",
     {{"escaping", Kind::EscapingClientState, Where::User, L"120.0.2210.91"}},
     nullptr,
     {"no WebView2 runtime found"}},
    {"ALoaderLoadedFromAnotherFolderIsNotUsed",
     {{"foreign", Kind::ForeignLoader, Where::Nowhere, nullptr},
      {"user", Kind::ClientState, Where::User, L"120.0.2210.91"}},
     "user",
     {}},
    {"LoaderBesideTheModuleWins",
     {{"beside", Kind::LoaderBeside, Where::Nowhere, nullptr},
      {"foreign", Kind::ForeignLoader, Where::Nowhere, nullptr},
      {"fixed", Kind::FixedFolder, Where::Nowhere, nullptr},
      {"machine", Kind::ClientState, Where::Machine32, L"120.0.2210.91"},
      {"user", Kind::ClientState, Where::User, L"120.0.2210.91"}},
     "beside",
     {"the WebView2 loader "}},
};

// gtest names a failing case by this.
void PrintTo(const InstallCase& c, std::ostream* out) { *out << c.name; }

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring folderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

bool copyInto(const std::wstring& from, const std::wstring& to)
{
    const int made = SHCreateDirectoryExW(nullptr, folderOf(to).c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS)
        return false;
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

std::string fileText(const std::wstring& path)
{
    std::string text;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char piece[4096];
        std::size_t count = 0;
        while ((count = std::fread(piece, 1, sizeof piece, file)) > 0)
            text.append(piece, count);
        std::fclose(file);
    }
    return text;
}

std::wstring clientStateKey(Where where)
{
    return std::wstring(where == Where::User ? L"Software" : L"SOFTWARE") + L"\\Microsoft\\EdgeUpdate\\ClientState\\"
        + kClientGuid;
}

std::wstring clientsKey(Where where)
{
    return std::wstring(where == Where::User ? L"Software" : L"SOFTWARE") + L"\\Microsoft\\EdgeUpdate\\Clients\\"
        + kClientGuid;
}

HKEY rootOf(Where where) { return where == Where::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

REGSAM viewOf(Where where)
{
    return where == Where::Machine32 ? KEY_WOW64_32KEY : where == Where::Machine64 ? KEY_WOW64_64KEY : 0;
}

// One case's machine: the recorder's copies, the registry keys, the variable and the
// foreign loader, all gone (but the loaded libraries) when it ends.
class InstalledMachine {
public:
    explicit InstalledMachine(const std::vector<Install>& installs)
    {
        const std::wstring recorder = wide(ROTANOVA_WEBVIEW2_RECORDER);
        for (const Install& install : installs) {
            const std::wstring folder = scratch_.path + L"\\" + wide(install.id);
            const std::wstring version = install.version != nullptr ? install.version : L"";
            std::wstring library;
            switch (install.kind) {
            case Kind::ClientState:
                library = folder + L"\\Application\\" + version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
                keys_.push_back(std::make_unique<RegistryValues>(
                    rootOf(install.where), clientStateKey(install.where), viewOf(install.where),
                    std::vector<std::pair<std::wstring, std::wstring>>{
                        {L"EBWebView", folder + L"\\Application\\" + version}}));
                break;
            case Kind::EscapingClientState:
                // The path names Application\..\<version>: a version folder outside Application.
                library = folder + L"\\" + version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
                keys_.push_back(std::make_unique<RegistryValues>(
                    rootOf(install.where), clientStateKey(install.where), viewOf(install.where),
                    std::vector<std::pair<std::wstring, std::wstring>>{
                        {L"EBWebView", folder + L"\\Application\\..\\" + version}}));
                break;
            case Kind::Clients:
                library = folder + L"\\Application\\" + version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
                keys_.push_back(std::make_unique<RegistryValues>(
                    rootOf(install.where), clientsKey(install.where), viewOf(install.where),
                    std::vector<std::pair<std::wstring, std::wstring>>{{L"pv", version},
                                                                       {L"location", folder + L"\\Application"}}));
                break;
            case Kind::FixedFolder:
                library = folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
                SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str());
                break;
            case Kind::ForeignLoader:
                library = folder + L"\\WebView2Loader.dll";
                break;
            case Kind::LoaderBeside: {
                const std::wstring bundle = folder + L"\\Rotanova.vst3";
                moduleCopy_ = bundle + L"\\Contents\\x86_64-win\\Rotanova.vst3";
                ready_ = ready_
                    && copyInto(wide(vst3BundlePath()) + L"\\Contents\\x86_64-win\\Rotanova.vst3", moduleCopy_);
                library = folderOf(moduleCopy_) + L"\\WebView2Loader.dll";
                _putenv_s("ROTANOVA_VST3_BUNDLE", narrow(bundle).c_str());
                break;
            }
            }
            ready_ = ready_ && copyInto(recorder, library);
            for (const auto& key : keys_)
                ready_ = ready_ && key->created();
            libraries_.push_back(library);
            // Another plug-in's loader: loaded, and its folder where a bare name is looked for.
            if (install.kind == Kind::ForeignLoader) {
                foreign_ = LoadLibraryW(library.c_str());
                SetDllDirectoryW(folder.c_str());
                ready_ = ready_ && foreign_ != nullptr;
            }
        }
    }
    ~InstalledMachine()
    {
        SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
        _putenv_s("ROTANOVA_VST3_BUNDLE", "");
        if (foreign_ != nullptr) {
            SetDllDirectoryW(nullptr);
            FreeLibrary(foreign_);
        }
    }
    InstalledMachine(const InstalledMachine&) = delete;
    InstalledMachine& operator=(const InstalledMachine&) = delete;

    bool ready() const { return ready_; }
    // The library of the case's i-th install, and what was recorded of calls to it.
    const std::wstring& library(std::size_t i) const { return libraries_[i]; }
    std::string calls(std::size_t i) const { return fileText(libraries_[i] + L".calls.txt"); }
    // The copy of the module the host loads, when the case has one.
    const std::wstring& moduleCopy() const { return moduleCopy_; }

private:
    ScratchFolder scratch_;
    std::vector<std::unique_ptr<RegistryValues>> keys_;
    std::vector<std::wstring> libraries_;
    std::wstring moduleCopy_;
    HMODULE foreign_ = nullptr;
    bool ready_ = true;
};

class EditorRuntimeInstalls : public ::testing::TestWithParam<InstallCase> { };

TEST_P(EditorRuntimeInstalls, TheEditorCallsTheRuntimeItShouldAndThePluginPlays)
{
    const InstallCase& c = GetParam();
    InstalledMachine machine(c.installs);
    ASSERT_TRUE(machine.ready()) << "the installs could not be laid out";
    std::string error;
    auto host = std::make_unique<WindowsEditorHost>(error);
    ASSERT_TRUE(error.empty()) << error;

    StderrCapture log;
    ASSERT_TRUE(host->open(error)) << error;
    ASSERT_TRUE(host->pumpUntil([&] { return log.logLines() > 0; })) << "no log line";
    for (int turn = 0; turn < 20; ++turn)
        host->pumpOnce();
    const std::string logged = log.text();
    EXPECT_EQ(log.logLines(), 1) << logged;
    for (const std::string& text : c.logged)
        EXPECT_NE(logged.find(text), std::string::npos) << "'" << text << "' is not in:\n" << logged;

    // Which library was called: the one the case names, once, from the module; no other.
    for (std::size_t i = 0; i < c.installs.size(); ++i) {
        const Install& install = c.installs[i];
        SCOPED_TRACE(std::string(install.id) + ": " + narrow(machine.library(i)));
        const std::string calls = machine.calls(i);
        if (c.called == nullptr || std::string(c.called) != install.id) {
            EXPECT_EQ(calls, "") << "called, though the case does not want it";
            if (install.kind != Kind::ForeignLoader)
                EXPECT_EQ(GetModuleHandleW(machine.library(i).c_str()), nullptr) << "loaded, though never to be called";
            continue;
        }
        const char* entry = install.kind == Kind::LoaderBeside ? kLoaderEntry : kRuntimeEntry;
        EXPECT_EQ(occurrences(calls, "\n"), 1) << calls;
        EXPECT_EQ(calls.rfind(std::string(entry) + " by ", 0), 0u) << calls;
        const std::string module = machine.moduleCopy().empty() ? std::string("\\Contents\\x86_64-win\\Rotanova.vst3 ")
                                                                : narrow(machine.moduleCopy()) + " ";
        EXPECT_NE(calls.find(module), std::string::npos) << "not called from the module:\n" << calls;
        EXPECT_NE(calls.find("\\Halvorn Sound\\Rotanova options=given handler=given"), std::string::npos) << calls;
        if (install.kind != Kind::LoaderBeside)
            EXPECT_NE(calls.find(install.kind == Kind::FixedFolder ? "flag=1 kind=1" : "flag=1 kind=0"),
                      std::string::npos)
                << calls;
        EXPECT_NE(logged.find(narrow(machine.library(i)) + " "), std::string::npos)
            << "the log line does not name the library called:\n"
            << logged;
        EXPECT_NE(logged.find(std::string("refused to create the environment, ") + kRefused), std::string::npos)
            << logged;
    }

    // The host goes on using the editor and the plug-in.
    host->resizeView(900, 700);
    host->pumpOnce();
    expectDefaultBarAsRendered(host->plugin(), c.name);
    host->close();
    host->pumpOnce();
    EXPECT_EQ(log.logLines(), 1) << log.text();
    host.reset();

    // A module that handed the runtime a handler stays loaded after the host let go of it.
    if (!machine.moduleCopy().empty())
        EXPECT_NE(GetModuleHandleW(machine.moduleCopy().c_str()), nullptr) << "the module was unloaded";
}

INSTANTIATE_TEST_SUITE_P(Installs, EditorRuntimeInstalls, ::testing::ValuesIn(kInstallCases),
                         [](const ::testing::TestParamInfo<InstallCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
