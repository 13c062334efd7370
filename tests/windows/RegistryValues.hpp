#pragma once
// Text values written under one registry key for a test, the key removed when the test
// ends (its parent keys stay: they are harmless and other keys may share them).

#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace rotanova {
namespace testing {

class RegistryValues {
public:
    // view: KEY_WOW64_32KEY or KEY_WOW64_64KEY for HKLM's views, 0 for the native one.
    RegistryValues(HKEY root, const std::wstring& key, REGSAM view,
                   const std::vector<std::pair<std::wstring, std::wstring>>& values)
        : root_(root)
        , key_(key)
        , view_(view)
    {
        HKEY opened = nullptr;
        if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &opened, nullptr)
            != ERROR_SUCCESS)
            return;
        created_ = true;
        for (const auto& value : values) {
            created_ = created_
                && RegSetValueExW(opened, value.first.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(value.second.c_str()),
                                  static_cast<DWORD>((value.second.size() + 1) * sizeof(wchar_t)))
                    == ERROR_SUCCESS;
        }
        RegCloseKey(opened);
    }
    ~RegistryValues() { RegDeleteKeyExW(root_, key_.c_str(), view_, 0); }
    RegistryValues(const RegistryValues&) = delete;
    RegistryValues& operator=(const RegistryValues&) = delete;

    bool created() const { return created_; }

private:
    HKEY root_;
    std::wstring key_;
    REGSAM view_;
    bool created_ = false;
};

} // namespace testing
} // namespace rotanova
