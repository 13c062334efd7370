/*
 * Converts text between UTF-8 and UTF-16 with the Windows conversion calls. Both functions ask for
 * the needed length first, allocate exactly that and convert in a second call. Empty, invalid and
 * oversized text all come back as an empty string, so callers cannot tell them apart.
 */
#include "WideText.hpp"

#include <climits>
#include <windows.h>

namespace rotanova {
namespace platform {

std::wstring wideFromUtf8(const std::string& text)
{
    if (text.empty() || text.size() > INT_MAX)
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // The size is passed explicitly, so no terminating null is counted: the two bytes C3 A9 give a
    // length of 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length) != length)
        return std::wstring();
    return wide;
}

std::string utf8FromWide(const std::wstring& text)
{
    if (text.empty() || text.size() > INT_MAX)
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length
        = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, &narrow[0], length, nullptr, nullptr)
        != length)
        return std::string();
    return narrow;
}

} // namespace platform
} // namespace rotanova
