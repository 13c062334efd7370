// Where the editor looks for an installed WebView2 runtime when no loader lies beside
// it: the fixed-version folder of WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, then the EdgeUpdate
// keys of the Evergreen runtime, ClientState (EBWebView) before Clients (pv, location),
// per machine (the 32-bit view first) before per user; and which versions it takes.

#include "RegistryValues.hpp"
#include "WebView2Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

using namespace rotanova::webview2;
using rotanova::testing::RegistryValues;

namespace {

// Both paths start below the Software key; user() and machine() put that in front for their
// registry root.
constexpr wchar_t kClientState[] = L"Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kClients[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::wstring user(const wchar_t* key) { return std::wstring(L"Software\\") + key; }
std::wstring machine(const wchar_t* key) { return std::wstring(L"SOFTWARE\\") + key; }

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    // When the buffer is too small, the call returns the size needed, not a length. That case
    // gives "", as an unset variable does.
    return std::wstring(value, length < MAX_PATH ? length : 0);
}

// Cuts each wide character down to a char, which keeps the text intact only for ASCII. The texts
// passed here are ASCII.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Keeps the order of runtimeInstalls(), and so the order in which the places are searched.
std::vector<std::wstring> versionFolders()
{
    std::vector<std::wstring> folders;
    for (const RuntimeInstall& install : runtimeInstalls())
        folders.push_back(install.versionFolder);
    return folders;
}

TEST(WebView2Runtime, PerUserClientsGivesItsVersionAndFolder)
{
    // The location ends in a backslash, yet the folder expected below has a single one before the
    // version.
    RegistryValues key(HKEY_CURRENT_USER, user(kClients), 0,
                       {{L"pv", L"120.0.2210.91"}, {L"location", L"D:\\Runtime\\Application\\"}});
    ASSERT_TRUE(key.created());
    const std::vector<RuntimeInstall> found = runtimeInstalls();
    // Exactly one install is expected, so the test needs an account and machine without a WebView2
    // runtime of their own. The ASSERT also guards the found[0] reads that follow.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].version, L"120.0.2210.91");
    EXPECT_EQ(found[0].versionFolder, L"D:\\Runtime\\Application\\120.0.2210.91");
    EXPECT_FALSE(found[0].fixedVersion);
    EXPECT_EQ(narrow(runtimeClientPath(found[0])),
              "D:\\Runtime\\Application\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
    EXPECT_NE(found[0].place.find("HKCU Software\\Microsoft\\EdgeUpdate\\Clients\\{"), std::string::npos)
        << found[0].place;
}

TEST(WebView2Runtime, MissingLocationMeansTheInstallationsDefaultFolder)
{
    RegistryValues key(HKEY_CURRENT_USER, user(kClients), 0, {{L"pv", L"121.0.1.2"}});
    ASSERT_TRUE(key.created());
    const std::vector<RuntimeInstall> found = runtimeInstalls();
    ASSERT_EQ(found.size(), 1u);
    // For a key of the current user the default lies under LOCALAPPDATA, which differs by account
    // and is therefore read at run time.
    EXPECT_EQ(found[0].versionFolder,
              environmentValue(L"LOCALAPPDATA") + L"\\Microsoft\\EdgeWebView\\Application\\121.0.1.2");
}

TEST(WebView2Runtime, PlacesComeInTheLoadersOrder)
{
    // Written in the reverse of the order they must come in.
    RegistryValues clientsUser(HKEY_CURRENT_USER, user(kClients), 0, {{L"pv", L"120.0.0.6"}, {L"location", L"C:\\6"}});
    // The view flag picks one of the two registry views of HKLM\SOFTWARE. Without it, both machine
    // ClientState keys below would go to the same view and one place would stay untested.
    RegistryValues clientsMachine(HKEY_LOCAL_MACHINE, machine(kClients), KEY_WOW64_32KEY,
                                  {{L"pv", L"120.0.0.4"}, {L"location", L"C:\\4"}});
    // The last digit of each folder and version tells the place: 1 and 2 are the machine's
    // ClientState in the 32-bit and 64-bit views, 3 the user's, 4 the machine's Clients and 6 the
    // user's Clients. 5 is not used.
    RegistryValues stateUser(HKEY_CURRENT_USER, user(kClientState), 0, {{L"EBWebView", L"C:\\3\\120.0.0.3"}});
    RegistryValues stateMachine64(HKEY_LOCAL_MACHINE, machine(kClientState), KEY_WOW64_64KEY,
                                  {{L"EBWebView", L"C:\\2\\120.0.0.2\\"}});
    RegistryValues stateMachine32(HKEY_LOCAL_MACHINE, machine(kClientState), KEY_WOW64_32KEY,
                                  {{L"EBWebView", L"C:\\1\\120.0.0.1"}});
    // Set only around the one call, so that an ASSERT failing further down can't leave it in place
    // for later tests.
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"C:\\Fixed\\");
    const std::vector<RuntimeInstall> found = runtimeInstalls();
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
    const std::vector<std::wstring> expected = {L"C:\\Fixed",        L"C:\\1\\120.0.0.1", L"C:\\2\\120.0.0.2",
                                                L"C:\\3\\120.0.0.3", L"C:\\4\\120.0.0.4", L"C:\\6\\120.0.0.6"};
    std::vector<std::wstring> folders;
    for (const RuntimeInstall& install : found)
        folders.push_back(install.versionFolder);
    EXPECT_EQ(folders, expected);
    // A shorter list would make the indexes below read past its end; the EXPECT before it doesn't
    // stop the test.
    ASSERT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found[0].fixedVersion);
    EXPECT_EQ(found[0].version, L"") << "no library there, so no version";
    EXPECT_EQ(found[1].version, L"120.0.0.1");
    EXPECT_NE(found[1].place.find("HKLM (32-bit view)"), std::string::npos) << found[1].place;
    EXPECT_NE(found[2].place.find("HKLM (64-bit view)"), std::string::npos) << found[2].place;
}

// pv names a folder inside location, EBWebView a version folder: neither may lead
// anywhere else.
TEST(WebView2Runtime, ValuesThatNameNoVersionFolderAreSkipped)
{
    // Apart from the empty text, these are a well-formed version of zeros, a path that climbs out
    // of location, a version with a trailing space and a word. The valid location shows that pv
    // alone causes the refusal.
    const wchar_t* const versions[] = {L"", L"0.0.0.0", L"..\\..\\Windows", L"120.0.2210.91 ", L"latest"};
    for (const wchar_t* version : versions) {
        SCOPED_TRACE(narrow(version));
        RegistryValues key(HKEY_CURRENT_USER, user(kClients), 0, {{L"pv", version}, {L"location", L"C:\\User"}});
        ASSERT_TRUE(key.created());
        EXPECT_TRUE(runtimeInstalls().empty());
    }
    // Still in scope during the checks below. It yields no install, so those lists hold only what
    // the ClientState keys give.
    RegistryValues withoutVersion(HKEY_CURRENT_USER, user(kClients), 0, {{L"location", L"C:\\User"}});
    EXPECT_TRUE(runtimeInstalls().empty()) << "a key without pv";

    // Refused are "." and ".." parts at any position and with either slash, paths without a drive
    // or share, and a last part that is no version. The "C:\Runtime\Application\..\120.0.2210.91"
    // entry fails although its last part is a valid version.
    const wchar_t* const folders[] = {
        L"C:\\Runtime\\Application\\..\\120.0.2210.91",
        L"C:\\Runtime\\..\\..\\120.0.2210.91",
        L"C:\\Runtime\\.\\120.0.2210.91",
        L"C:/Runtime/../120.0.2210.91",
        L"Runtime\\120.0.2210.91",
        L"\\Runtime\\120.0.2210.91",
        L"C:\\Runtime\\Application",
        L"C:\\Runtime\\120.0.2210.91\\..",
        L"",
    };
    for (const wchar_t* folder : folders) {
        SCOPED_TRACE(narrow(folder));
        RegistryValues key(HKEY_CURRENT_USER, user(kClientState), 0, {{L"EBWebView", folder}});
        ASSERT_TRUE(key.created());
        EXPECT_TRUE(versionFolders().empty());
    }
    // A drive path, a network share, and a lower-case drive with forward slashes are all absolute
    // and end in a version.
    const wchar_t* const good[] = {L"C:\\Runtime\\Application\\120.0.2210.91", L"\\\\server\\share\\120.0.2210.91",
                                   L"c:/Runtime/120.0.2210.91"};
    for (const wchar_t* folder : good) {
        SCOPED_TRACE(narrow(folder));
        RegistryValues key(HKEY_CURRENT_USER, user(kClientState), 0, {{L"EBWebView", folder}});
        // The folder comes back exactly as written: neither the slashes nor the case of the drive
        // letter is changed.
        EXPECT_EQ(versionFolders(), std::vector<std::wstring>{folder});
    }
}

TEST(WebView2Runtime, VersionsAreComparedNumberByNumber)
{
    struct Case {
        const wchar_t* version;
        bool usable;
    };
    const Case cases[] = {
        {L"86.0.616.0", true},    {L"86.0.616.1", true},    {L"86.0.1000.0", true},
        {L"86.1", true},          {L"120.0.2210.91", true}, {L"87", true},
        {L"86.0.615.999", false}, {L"86.0.616", true},      {L"86", false},
        {L"80.0.361.111", false}, {L"9.0.0.0", false},      {L"", false},
        {L"86..616.0", false},    {L"86.0.616.0.1", false}, {L"86.0.616.x", false},
        {L"1234567890.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionAtLeast(c.version, kOldestRuntimeVersion), c.usable) << narrow(c.version);
}

} // namespace
