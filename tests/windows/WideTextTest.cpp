// UTF-8 <-> UTF-16 at the system boundary: names with accents, symbols and characters
// beyond the 16-bit range must name the same file both ways; broken text names none.

#include "WideText.hpp"

#include <gtest/gtest.h>

using namespace rotanova::platform;

TEST(WideText, ConvertsBothWaysIncludingSurrogatePairs)
{
    const struct {
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"clip.mid", L"clip.mid"},
        {"B\xC3\xA4r", L"B\u00E4r"},
        {"\xE2\x99\xAA beat", L"\u266A beat"},
        {"drum \xF0\x9F\xA5\x81.mid", L"drum \xD83E\xDD41.mid"},
        {"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wideFromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf8FromWide(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WideText, RefusesMalformedText)
{
    for (const char* bad : {"\xFF", "ab\xC3", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_EQ(wideFromUtf8(bad), L"") << "bytes starting " << int(static_cast<unsigned char>(bad[0]));
    EXPECT_EQ(utf8FromWide(std::wstring(L"a\xD83E")), "");
    EXPECT_EQ(utf8FromWide(std::wstring(L"\xDD41z")), "");
}
