#pragma once
// UTF-8 <-> UTF-16 at the Windows API boundary. Windows only.

#include <string>

namespace rotanova {
namespace platform {

// Empty when the text is not valid UTF-8 (a wrong byte would otherwise become U+FFFD
// and name a different file).
std::wstring wideFromUtf8(const std::string& text);

// Empty when the text holds a lone surrogate.
std::string utf8FromWide(const std::wstring& text);

} // namespace platform
} // namespace rotanova
