// Where the editor keeps and finds its files on Windows, and how it reads and replaces
// them.

#include "Platform.hpp"
#include "ScratchFolder.hpp"
#include "WideText.hpp"

#include <gtest/gtest.h>

using namespace rotanova;
using namespace rotanova::testing;

TEST(WindowsFolders, SettingsFolderIsMakerThenProductUnderAppData)
{
    ScratchFolder appData;
    EnvironmentOverride environment(L"APPDATA", appData.path.c_str());

    const std::string folder = platform::userSettingsFolder();

    EXPECT_EQ(platform::wideFromUtf8(folder), appData.path + L"\\Halvorn Sound\\Rotanova");
    EXPECT_TRUE(isFolder(appData.path + L"\\Halvorn Sound\\Rotanova"));
}

TEST(WindowsFolders, SettingsFolderFallsBackToDriveCWithoutAppData)
{
    // The null value stands for APPDATA not being set.
    EnvironmentOverride environment(L"APPDATA", nullptr);

    EXPECT_EQ(platform::userSettingsFolder(), "C:\\Halvorn Sound\\Rotanova");
    EXPECT_TRUE(isFolder(L"C:\\Halvorn Sound\\Rotanova"));
    // The fallback makes real folders on drive C, outside any scratch folder, so the test removes
    // them from the maker's folder down.
    ScratchFolder::removeTree(L"C:\\Halvorn Sound");
}

TEST(WindowsFolders, TemporaryFolderIsTheSystemsWithoutTrailingSeparator)
{
    wchar_t system[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, system), 0u);
    std::wstring expected = system;
    // GetTempPathW ends its path with a backslash; the editor's folder comes without it.
    expected.pop_back();

    const std::string folder = platform::temporaryFolder();

    EXPECT_EQ(platform::wideFromUtf8(folder), expected);
    // joinPath puts the one separator back, so the result equals the system's path with the name
    // appended.
    EXPECT_EQ(platform::joinPath(folder, "Rotanova Drag"),
              platform::utf8FromWide(std::wstring(system) + L"Rotanova Drag"));
}

TEST(WindowsFolders, DocumentsFolderExists)
{
    // The place differs between users and machines, so only its existence is checked.
    const std::string folder = platform::documentsFolder();

    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(isFolder(platform::wideFromUtf8(folder)));
}

TEST(WindowsFolders, JoinPathUsesOneBackslash)
{
    // A folder that ends in a backslash gets no second one, a bare "C:" gets one because "C:name"
    // would be relative to the drive's current folder, and an empty folder leaves the name alone.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\Users\\me", "clip.mid", "C:\\Users\\me\\clip.mid"},
        {"C:\\", "clip.mid", "C:\\clip.mid"},
        {"C:", "Halvorn Sound", "C:\\Halvorn Sound"},
        {"", "clip.mid", "clip.mid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::joinPath(c.folder, c.name), c.joined);
}

TEST(WindowsFolders, ReadsWholeFilesBeyondOnePieceAndNothingForMissingOnes)
{
    ScratchFolder scratch;
    // The pattern repeats every 251 bytes, out of step with power-of-two buffers: byte 4096 is 80,
    // not 0, so a repeated or lost piece shows. It also holds zero bytes and line ends, which a
    // text-mode read would spoil.
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i % 251);
    const std::string path = platform::utf8FromWide(scratch.path + L"\\B\u00E4r.bin");
    ASSERT_TRUE(platform::replaceFile(path, bytes));

    EXPECT_EQ(platform::readWholeFile(path), bytes);
    // A missing file reads as empty text, not as an error.
    EXPECT_EQ(platform::readWholeFile(platform::utf8FromWide(scratch.path + L"\\missing.txt")), "");
}

TEST(WindowsFolders, ReplaceFileSwapsContentsAndLeavesNothingBeside)
{
    ScratchFolder scratch;
    const std::string path = platform::utf8FromWide(scratch.path + L"\\window-storage.txt");

    // The first text has 8 bytes and the second 4, so a tail left by overwriting in place would
    // show.
    ASSERT_TRUE(platform::replaceFile(path, "a\t1\nb\t2\n"));
    ASSERT_TRUE(platform::replaceFile(path, "a\t1\n"));

    EXPECT_EQ(fileBytes(scratch.path + L"\\window-storage.txt"), "a\t1\n");
    EXPECT_EQ(folderEntries(scratch.path), std::vector<std::wstring>{L"window-storage.txt"});
}

TEST(WindowsFolders, ReplaceFileFailsWithoutItsFolder)
{
    ScratchFolder scratch;
    // The folder "no" does not exist, and replaceFile is expected to fail rather than make it.
    EXPECT_FALSE(platform::replaceFile(platform::utf8FromWide(scratch.path + L"\\no\\file.txt"), "x"));
}
