// A clip drag through the system's own drag loop, dropped on a window that accepts
// files the way a host's track does. Runs under Wine on a virtual X display.

#include "Platform.hpp"
#include "ScratchFolder.hpp"
#include "TrackWindow.hpp"
#include "WideText.hpp"

#include <gtest/gtest.h>
#include <vector>

using namespace rotanova;
using namespace rotanova::testing;

namespace {

// A screen-filling window that takes file drops, under the pointer wherever it is,
// and a clip file to drag onto it.
class ClipDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(track.ready()) << "no display: run under Xvfb";
        clip = platform::writeUniqueFile(platform::utf8FromWide(scratch.path), "beat.mid", "MThd");
        ASSERT_FALSE(clip.empty());
    }

    void holdButtonThenDuringTheDrag(const std::vector<INPUT>& next) { track.holdButtonThenDuringTheDrag(next); }

    ScratchFolder scratch;
    TrackWindow track;
    FileDropTarget& target = track.target;
    std::string clip;
};

} // namespace

TEST_F(ClipDrag, ButtonAlreadyReleasedDropsAtOnceWhereThePointerIs)
{
    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedPath, platform::wideFromUtf8(clip));
}

TEST_F(ClipDrag, ReleasingTheHeldButtonDropsTheFile)
{
    holdButtonThenDuringTheDrag({mouseButton(MOUSEEVENTF_LEFTUP)});

    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedPath, platform::wideFromUtf8(clip));
}

TEST_F(ClipDrag, EscapeCancelsAndTheFileStays)
{
    // A source that ignores Escape drops on the release that follows, which the test
    // sees.
    holdButtonThenDuringTheDrag({keyPress(VK_ESCAPE), mouseButton(MOUSEEVENTF_LEFTUP)});

    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 0);
    EXPECT_EQ(fileBytes(platform::wideFromUtf8(clip)), "MThd");
}
