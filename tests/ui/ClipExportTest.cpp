/*
 * Runs the clip saving and drag calls against real files in a temporary folder and reads back what
 * they wrote. The calls take only a name and a payload and return the path, or an empty string
 * when nothing was written. Each test therefore makes its TemporaryFolder before the first call,
 * and the expected paths lie inside it.
 */
#include "ClipExport.hpp"
#include "TemporaryFolder.hpp"
#include "platform/Platform.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace rotanova {
namespace {

using testing::listFolder;
using testing::readFile;
using testing::TemporaryFolder;

TEST(ClipFileNames, SecondAndLaterFilesOfOneNameGetANumberBeforeTheExtension)
{
    struct Case {
        const char* name;
        const char* second;
        const char* third;
    };
    // The number goes before the last dot: "my.song.mid" becomes "my.song 2.mid". In ".mid"
    // nothing stands before that dot, so the second name starts with the blank.
    const Case cases[] = {
        {"clip.mid", "clip 2.mid", "clip 3.mid"},
        {"clip", "clip 2", "clip 3"},
        {".mid", " 2.mid", " 3.mid"},
        {"my.song.mid", "my.song 2.mid", "my.song 3.mid"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        const std::string base = folder.path() + "/documents/Rotanova Clips/";
        EXPECT_EQ(saveClipFile(c.name, "1"), base + c.name);
        EXPECT_EQ(saveClipFile(c.name, "2"), base + c.second);
        EXPECT_EQ(saveClipFile(c.name, "3"), base + c.third);
        // Reading the second payload back shows that the later saves did not overwrite it.
        EXPECT_EQ(readFile(base + c.second), "2");
    }
}

TEST(ClipFileNames, AThousandFilesOfOneNameAreTheLimit)
{
    TemporaryFolder folder;
    // The first file carries no number, so save 1 gives "clip.mid", save 2 "clip 2.mid" and save
    // 1000 "clip 1000.mid". The save after that must fail.
    for (int i = 1; i <= 1000; ++i)
        ASSERT_FALSE(saveClipFile("clip.mid", "").empty()) << i;
    EXPECT_EQ(readFile(folder.clipsFolder() + "/clip 1000.mid"), "");
    EXPECT_EQ(saveClipFile("clip.mid", "x"), "");
    EXPECT_EQ(writeDragClipFile("clip.mid", "x").empty(), false); // another folder has its own names
}

TEST(ClipFiles, HoldExactlyThePayloadAndAnEmptyOneIsAFile)
{
    TemporaryFolder folder;
    // The length is given because the payload holds zero bytes; without it the string would end
    // after "MThd".
    const std::string bytes("MThd\0\0\0\x06\xff\x80", 10);
    EXPECT_EQ(readFile(saveClipFile("a.mid", bytes)), bytes);
    const std::string empty = saveClipFile("empty.mid", "");
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(readFile(empty), "");
}

TEST(ClipFiles, DragAndSaveWriteIntoTheirOwnFolders)
{
    TemporaryFolder folder;
    EXPECT_EQ(writeDragClipFile("clip.mid", "d"), folder.dragFolder() + "/clip.mid");
    EXPECT_EQ(saveClipFile("clip.mid", "s"), folder.clipsFolder() + "/clip.mid");
    EXPECT_EQ(readFile(folder.dragFolder() + "/clip.mid"), "d");
    EXPECT_EQ(readFile(folder.clipsFolder() + "/clip.mid"), "s");
}

TEST(ClipFiles, ForbiddenNamesWriteNothing)
{
    TemporaryFolder folder;
    // Covers separators, reserved and control characters, a trailing dot or blank, and device
    // names in either case, whatever extension follows. The last entry is one byte over the
    // longest name allowed.
    const std::string forbidden[] = {
        "",
        "a\"b.mid",
        "a*b.mid",
        "../up.mid",
        "a/b.mid",
        "c:clip.mid",
        "a<b.mid",
        "a>b.mid",
        "what?.mid",
        "back\\slash.mid",
        "bar|.mid",
        std::string("nul\0.mid", 8),
        "line\nfeed.mid",
        "tab\t.mid",
        ".",
        "..",
        "...",
        "clip.",
        "clip.mid ",
        "CON",
        "con.mid",
        "Nul.txt",
        "AUX .mid",
        "com1.mid",
        "LPT9",
        "PRN.tar.gz",
        std::string(201, 'a'),
    };
    for (const std::string& name : forbidden) {
        EXPECT_TRUE(clipNameForbidden(name)) << name;
        EXPECT_EQ(saveClipFile(name, "x"), "") << name;
        EXPECT_EQ(writeDragClipFile(name, "x"), "") << name;
    }
    EXPECT_EQ(listFolder(folder.path() + "/documents"), "");
    EXPECT_EQ(listFolder(folder.path() + "/tmp"), "");
    EXPECT_FALSE(clipNameForbidden("Beat 120 bpm (v2) \xc3\xa9.mid"));
    // Near misses: a leading dot is fine, and a device name counts only as the whole part before
    // the dot, with a port number of one digit other than 0.
    for (const char* allowed : {".mid", "..mid", "console.mid", "COM10.mid", "LPT0.mid", "nul-beat.mid"})
        EXPECT_FALSE(clipNameForbidden(allowed)) << allowed;
    EXPECT_FALSE(clipNameForbidden(std::string(200, 'a')));
}

TEST(ClipFiles, AFolderThatCannotBeWrittenFailsTheSave)
{
    TemporaryFolder folder;
    // Documents is a file, so the clips folder cannot exist under it.
    testing::writeFile(folder.path() + "/not-a-folder", "");
    folder.setEnvironment("XDG_DOCUMENTS_DIR", folder.path() + "/not-a-folder");
    EXPECT_EQ(saveClipFile("clip.mid", "x"), "");
}

} // namespace
} // namespace rotanova
