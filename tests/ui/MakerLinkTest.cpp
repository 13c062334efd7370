/*
 * Checks which addresses isOpenableMakerLink accepts for a given site prefix, using a table of
 * addresses with the expected answer and one call with an empty prefix.
 */
#include "MakerLink.hpp"

#include <gtest/gtest.h>

namespace rotanova {
namespace {

TEST(MakerLinks, OnlyPlainAddressesOnTheMakersSiteAreOpened)
{
    // The closing slash matters: without it, halvorn-sound.example.evil.test would begin with the
    // prefix too.
    const std::string prefix = "https://halvorn-sound.example/";
    struct Case {
        std::string address;
        bool opened;
    };
    // The zero-byte case gives its length, 32, because a string built from the bare literal would
    // stop before that byte: 30 for the prefix, then the letter and the zero.
    const Case cases[] = {
        {"https://halvorn-sound.example/", true},
        {"https://halvorn-sound.example/plugins/rotanova?v=0.2.1#notes", true},
        {"https://halvorn-sound.example/a%20b", true},
        {"https://halvorn-sound.example", false}, // shorter than the prefix
        {"https://halvorn-sound.example.evil.test/", false},
        {"http://halvorn-sound.example/", false},
        {"HTTPS://halvorn-sound.example/", false}, // byte for byte
        {"file:///etc/passwd", false},
        {" https://halvorn-sound.example/", false},
        {"https://halvorn-sound.example/ --help", false},
        {"https://halvorn-sound.example/$(touch x)", false},
        {"https://halvorn-sound.example/`id`", false},
        {"https://halvorn-sound.example/'quoted'", false},
        {"https://halvorn-sound.example/a\nb", false},
        {std::string("https://halvorn-sound.example/a\0b", 32), false},
        {"https://halvorn-sound.example/\xc3\xa9", false}, // non-ASCII travels percent-encoded
    };
    for (const Case& c : cases)
        EXPECT_EQ(isOpenableMakerLink(c.address, prefix), c.opened) << c.address;
    // Every string begins with an empty prefix, so comparing prefixes alone would accept this one.
    EXPECT_FALSE(isOpenableMakerLink("anything", ""));
}

} // namespace
} // namespace rotanova
