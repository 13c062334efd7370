// Where the editor looks for an installed WebView2 runtime when no loader is at hand:
// the EdgeUpdate client key of the Evergreen runtime, per machine (the 32-bit view
// first) and per user, its version ("pv") and folder ("location"), and the runtime's
// own library in the version folder.

#include "WebView2Runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

using namespace rotanova::webview2;

namespace {

constexpr wchar_t kClientKey[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// One registration written for a test and removed after it.
class Registration {
public:
    Registration(HKEY root, const std::wstring& prefix, REGSAM view, const wchar_t* version, const wchar_t* location)
        : root_(root)
        , key_(prefix + kClientKey)
        , view_(view)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return;
        created_ = true;
        if (version != nullptr)
            setText(key, L"pv", version);
        if (location != nullptr)
            setText(key, L"location", location);
        RegCloseKey(key);
    }
    ~Registration()
    {
        if (created_)
            RegDeleteKeyExW(root_, key_.c_str(), view_, 0);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool created() const { return created_; }

private:
    static void setText(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    HKEY root_;
    std::wstring key_;
    REGSAM view_;
    bool created_ = false;
};

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return std::wstring(value, length < MAX_PATH ? length : 0);
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(WebView2Runtime, PerUserRegistrationGivesItsVersionAndFolder)
{
    Registration user(HKEY_CURRENT_USER, L"Software\\", 0, L"120.0.2210.91", L"D:\\Runtime\\Application\\");
    ASSERT_TRUE(user.created());
    const std::vector<RuntimeRegistration> found = runtimeRegistrations();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].version, L"120.0.2210.91");
    EXPECT_EQ(found[0].folder, L"D:\\Runtime\\Application");
    EXPECT_EQ(narrow(runtimeClientPath(found[0])),
              "D:\\Runtime\\Application\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

TEST(WebView2Runtime, MissingLocationMeansTheInstallationsDefaultFolder)
{
    Registration user(HKEY_CURRENT_USER, L"Software\\", 0, L"121.0.1.2", nullptr);
    ASSERT_TRUE(user.created());
    const std::vector<RuntimeRegistration> found = runtimeRegistrations();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].folder, environmentValue(L"LOCALAPPDATA") + L"\\Microsoft\\EdgeWebView\\Application");
}

TEST(WebView2Runtime, PerMachineComesBeforePerUser)
{
    Registration machine(HKEY_LOCAL_MACHINE, L"SOFTWARE\\", KEY_WOW64_32KEY, L"119.0.0.1", L"C:\\Machine");
    Registration user(HKEY_CURRENT_USER, L"Software\\", 0, L"120.0.0.2", L"C:\\User");
    ASSERT_TRUE(machine.created());
    ASSERT_TRUE(user.created());
    const std::vector<RuntimeRegistration> found = runtimeRegistrations();
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found.front().folder, L"C:\\Machine");
    EXPECT_EQ(found.back().folder, L"C:\\User");
}

TEST(WebView2Runtime, VersionsThatNameNoVersionFolderAreSkipped)
{
    const wchar_t* const versions[] = {L"", L"0.0.0.0", L"..\\..\\Windows", L"120.0.2210.91 ", L"latest"};
    for (const wchar_t* version : versions) {
        SCOPED_TRACE(narrow(version));
        Registration user(HKEY_CURRENT_USER, L"Software\\", 0, version, L"C:\\User");
        ASSERT_TRUE(user.created());
        EXPECT_TRUE(runtimeRegistrations().empty());
    }
    Registration withoutVersion(HKEY_CURRENT_USER, L"Software\\", 0, nullptr, L"C:\\User");
    EXPECT_TRUE(runtimeRegistrations().empty()) << "a key without pv";
}

} // namespace
