/*
 * Feeds encoded frames to a FrameReader and checks what comes out. Bytes go in through append,
 * next hands out complete frames until it returns false, and broken tells a corrupt stream from
 * one that merely needs more bytes.
 */
#include "webview/HelperFrames.hpp"

#include <gtest/gtest.h>

namespace rotanova {
namespace {

using namespace helperframes;

TEST(HelperFrames, ArriveWholeHoweverTheBytesAreSplit)
{
    const std::string big(200000, 'x');
    const std::string stream = encodeFrame(kInitialScript, "first") + encodeFrame(kLoad, big)
        + encodeFrame(kRunScript, "") + encodeFrame(kPageMessage, std::string("a\0b|\n", 5));
    // Pieces of 1 and 3 bytes split even the five-byte header, 4096 splits the big payload, and
    // the full size delivers all four frames in one append.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()}) {
        FrameReader reader;
        std::vector<std::pair<char, std::string>> frames;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.append(stream.data() + at, std::min(piece, stream.size() - at));
            char kind = 0;
            std::string payload;
            while (reader.next(kind, payload))
                frames.emplace_back(kind, payload);
        }
        ASSERT_EQ(frames.size(), 4u) << piece;
        EXPECT_EQ(frames[0], std::make_pair(kInitialScript, std::string("first")));
        EXPECT_EQ(frames[1].second, big);
        EXPECT_EQ(frames[2], std::make_pair(kRunScript, std::string()));
        EXPECT_EQ(frames[3].second, std::string("a\0b|\n", 5));
        EXPECT_FALSE(reader.broken());
    }
}

TEST(HelperFrames, AnImpossibleLengthMarksTheStreamBroken)
{
    FrameReader reader;
    // A kind byte, then four length bytes that claim over two billion bytes in either byte order.
    const char corrupt[] = {'M', '\x7f', '\xff', '\xff', '\xff', 'x'};
    reader.append(corrupt, sizeof corrupt);
    char kind = 0;
    std::string payload;
    EXPECT_FALSE(reader.next(kind, payload));
    EXPECT_TRUE(reader.broken());
}

} // namespace
} // namespace rotanova
