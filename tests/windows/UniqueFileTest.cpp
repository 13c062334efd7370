// Exported clips never overwrite a file: the name, then "stem 2.ext" and on, up to
// 1000 names; then the export fails.

#include "ClipExport.hpp"
#include "Platform.hpp"
#include "PlatformWindows.hpp"
#include "ScratchFolder.hpp"
#include "WideText.hpp"

#include <gtest/gtest.h>

using namespace rotanova;
using namespace rotanova::testing;

// Each case gets its own folder, so the numbers taken in one don't shift the next. With two
// earlier writes, "clip.mid" and "clip 2.mid" are taken and the third write must land on "clip
// 3.mid".
TEST(UniqueFile, NumbersTheNameBeforeItsLastExtension)
{
    // The number goes before the last dot, so "my.beat.mid" keeps its first one. Without a dot it
    // goes at the end, and ".mid" counts as an empty stem plus extension, which gives " 2.mid".
    const struct {
        std::wstring name;
        int earlierWrites;
        std::wstring expected;
    } cases[] = {
        {L"clip.mid", 0, L"clip.mid"},
        {L"clip.mid", 1, L"clip 2.mid"},
        {L"clip.mid", 2, L"clip 3.mid"},
        {L"clip", 1, L"clip 2"},
        {L".mid", 1, L" 2.mid"},
        {L"my.beat.mid", 1, L"my.beat 2.mid"},
        {L"B\u00E4r \xD83E\xDD41.mid", 1, L"B\u00E4r \xD83E\xDD41 2.mid"},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        // The earlier files hold other bytes than the final one, so the content check below also
        // shows which write made the expected file.
        for (int i = 0; i < c.earlierWrites; ++i)
            ASSERT_FALSE(platform::writeUniqueFile(scratch.path, c.name, "earlier").empty());

        const std::wstring written = platform::writeUniqueFile(scratch.path, c.name, "MThd");

        EXPECT_EQ(written, scratch.path + L"\\" + c.expected) << platform::utf8FromWide(c.name);
        EXPECT_EQ(fileBytes(scratch.path + L"\\" + c.expected), "MThd");
    }
}

TEST(UniqueFile, SkipsANameTakenByAFolder)
{
    ScratchFolder scratch;
    // The name is occupied though no file has it, so a check for files alone would not be enough
    // here.
    ASSERT_TRUE(CreateDirectoryW((scratch.path + L"\\clip.mid").c_str(), nullptr));

    EXPECT_EQ(platform::writeUniqueFile(scratch.path, L"clip.mid", "x"), scratch.path + L"\\clip 2.mid");
}

TEST(UniqueFile, RefusesAfterAThousandNames)
{
    ScratchFolder scratch;
    std::wstring last;
    // The first write takes the plain name and numbering starts at 2, so write 1000 gets "clip
    // 1000.mid".
    for (int i = 1; i <= 1000; ++i)
        last = platform::writeUniqueFile(scratch.path, L"clip.mid", "x");
    ASSERT_EQ(last, scratch.path + L"\\clip 1000.mid");

    EXPECT_EQ(platform::writeUniqueFile(scratch.path, L"clip.mid", "x"), L"");
    // The refused write must leave nothing behind, so the count stays at 1000.
    EXPECT_EQ(folderEntries(scratch.path).size(), 1000u);
}

TEST(UniqueFile, EmptyPayloadWritesAnEmptyFile)
{
    ScratchFolder scratch;

    const std::wstring written = platform::writeUniqueFile(scratch.path, L"empty.mid", "");

    ASSERT_EQ(written, scratch.path + L"\\empty.mid");
    EXPECT_EQ(fileBytes(written), "");
}

TEST(UniqueFile, FailsWithoutTheFolder)
{
    ScratchFolder scratch;

    // The parent folder must exist already: the call returns an empty path and does not create it.
    EXPECT_EQ(platform::writeUniqueFile(scratch.path + L"\\missing", L"clip.mid", "x"), L"");
    EXPECT_FALSE(isFolder(scratch.path + L"\\missing"));
}

TEST(UniqueFile, Utf8FormNamesTheSameFile)
{
    ScratchFolder scratch;
    const std::string folder = platform::utf8FromWide(scratch.path);

    // Narrow strings select the UTF-8 overload. The bytes C3 A4 are U+00E4, so the wide name below
    // reads the same file.
    const std::string written = platform::writeUniqueFile(folder, "B\xC3\xA4r.mid", "MThd");

    EXPECT_EQ(written, folder + "\\B\xC3\xA4r.mid");
    EXPECT_EQ(fileBytes(scratch.path + L"\\B\u00E4r.mid"), "MThd");
    // The byte FF never occurs in UTF-8, so the name can't be converted and the write is refused.
    EXPECT_EQ(platform::writeUniqueFile(folder, "bad\xFF.mid", "x"), "");
}

TEST(UniqueFile, DragClipsGoToRotanovaDragInTheTemporaryFolder)
{
    // This folder is shared and outlasts the test, unlike a ScratchFolder, so the process ID keeps
    // the name free of other runs.
    const std::wstring dragFolder = platform::wideFromUtf8(platform::temporaryFolder()) + L"\\Rotanova Drag";
    const std::wstring name = L"rotanova-test-" + std::to_wstring(GetCurrentProcessId()) + L".mid";

    const std::string first = writeDragClipFile(platform::utf8FromWide(name), "MThd");
    const std::string second = writeDragClipFile(platform::utf8FromWide(name), "MThd");

    const std::wstring stem = name.substr(0, name.size() - 4);
    EXPECT_EQ(platform::wideFromUtf8(first), dragFolder + L"\\" + name);
    EXPECT_EQ(platform::wideFromUtf8(second), dragFolder + L"\\" + stem + L" 2.mid");
    EXPECT_EQ(fileBytes(dragFolder + L"\\" + name), "MThd");
    // The checks above are EXPECTs, so the deletions run even after a mismatch. A leftover file
    // would shift the numbers when the test runs again in this process.
    DeleteFileW(platform::wideFromUtf8(first).c_str());
    DeleteFileW(platform::wideFromUtf8(second).c_str());
}
