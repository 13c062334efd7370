/*
 * Checks base64 encoding and decoding against fixed texts and against each other: padding, all 256
 * byte values, foreign characters, unfinished groups and length limits. The last test sends the
 * default engine document through both directions and depends on its exact size.
 */
#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace rotanova {
namespace {

struct Base64Case {
    const char* plain;
    const char* encoded;
};

TEST(Base64, EncodesWithPaddingAndDecodesBack)
{
    const Base64Case cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"rotanova 1\n", "cm90YW5vdmEgMQo="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(std::string(c.plain)), c.encoded) << c.plain;
        EXPECT_EQ(base64Decode(c.encoded), c.plain) << c.encoded;
    }
}

TEST(Base64, EncodesEveryByteValue)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string encoded = base64Encode(all);
    // Adding 2 before dividing rounds up to whole groups: (256 + 2) / 3 is 86, so 344 characters.
    EXPECT_EQ(encoded.size(), (all.size() + 2) / 3 * 4);
    EXPECT_EQ(base64Decode(encoded.c_str(), encoded.size()), all);
}

TEST(Base64, DecoderSkipsForeignCharactersAndDropsIncompleteGroups)
{
    const Base64Case cases[] = {
        {"foo", "Zm9v\n"},
        {"foob", "Zm9vYg"}, // padding left off
        {"foob", " Zm 9v-Y_g== "}, // blanks, "-" and "_" skipped
        {"fo", "Zm8"},
        {"", "Z"}, // six bits make no byte
        {"", "!!!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base64Decode(c.encoded), c.plain) << c.encoded;
}

TEST(Base64, DecoderStopsAtLengthOrFirstNul)
{
    const char text[] = "Zm9v\0Zm9v";
    // The length is 9, past the embedded NUL, so the NUL has to end the reading. In the next check
    // the length of 4 ends it, before "YmFy".
    EXPECT_EQ(base64Decode(text, sizeof text - 1), "foo");
    EXPECT_EQ(base64Decode("Zm9vYmFy", 4), "foo");
    EXPECT_EQ(base64Decode(nullptr, 10), "");
}

TEST(Base64, DefaultDocumentStateValueHasItsKnownSize)
{
    const std::string document = defaultEngineDocument();
    EXPECT_EQ(document.size(), 3358u);
    const std::string value = base64Encode(document);
    // (3358 + 2) / 3 = 1120 groups of four characters.
    EXPECT_EQ(value.size(), 4480u);

    // A host or a mail client may wrap the value every 76 characters.
    std::string wrapped;
    for (std::size_t i = 0; i < value.size(); i += 76)
        wrapped += value.substr(i, 76) + "\r\n";
    EXPECT_EQ(base64Decode(wrapped.c_str(), wrapped.size()), document);
}

} // namespace
} // namespace rotanova
