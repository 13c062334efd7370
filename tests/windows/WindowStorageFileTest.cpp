// The window storage file lives in APPDATA\Halvorn Sound\Rotanova and is rewritten
// whole by each store.

#include "Platform.hpp"
#include "ScratchFolder.hpp"
#include "WideText.hpp"
#include "WindowStorage.hpp"

#include <gtest/gtest.h>

using namespace rotanova;
using namespace rotanova::testing;

namespace {

// Members are built in the order they stand, so the scratch folder exists before APPDATA is
// pointed at it, and they go in reverse order.
class WindowStorageFile : public ::testing::Test {
protected:
    ScratchFolder appData;
    EnvironmentOverride environment{L"APPDATA", appData.path.c_str()};
    std::wstring folder = appData.path + L"\\Halvorn Sound\\Rotanova";
    std::wstring file = folder + L"\\window-storage.txt";
};

} // namespace

TEST_F(WindowStorageFile, FirstReadMakesTheFoldersButNoFile)
{
    EXPECT_TRUE(loadWindowStorage(platform::userSettingsFolder()).empty());
    EXPECT_TRUE(isFolder(folder));
    EXPECT_EQ(fileBytes(file), "<missing>");
}

TEST_F(WindowStorageFile, StoresLandInTheFileInKeyOrder)
{
    ASSERT_TRUE(storeWindowEntry(platform::userSettingsFolder(), "rotanovaWindowScale", "MS4y"));
    ASSERT_TRUE(storeWindowEntry(platform::userSettingsFolder(), "b", "2"));
    // "b" was stored second yet comes first. An entry is its key, a tab, its value and a line
    // feed.
    EXPECT_EQ(fileBytes(file), "b\t2\nrotanovaWindowScale\tMS4y\n");

    // An empty value takes the entry out instead of leaving "b" with nothing after its tab.
    ASSERT_TRUE(storeWindowEntry(platform::userSettingsFolder(), "b", ""));
    EXPECT_EQ(fileBytes(file), "rotanovaWindowScale\tMS4y\n");
    EXPECT_EQ(folderEntries(folder), std::vector<std::wstring>{L"window-storage.txt"});
}

TEST_F(WindowStorageFile, HandWrittenWindowsLineEndsKeepTheirCarriageReturn)
{
    // Called for its side effect: it makes the folders, without which replaceFile fails.
    platform::userSettingsFolder();
    ASSERT_TRUE(platform::replaceFile(platform::utf8FromWide(file), "b\t2\r\na\t1\r\n"));

    ASSERT_TRUE(storeWindowEntry(platform::userSettingsFolder(), "c", "3"));

    // The old lines are sorted but keep \r before \n; the line of the new entry ends in \n alone.
    EXPECT_EQ(fileBytes(file), "a\t1\r\nb\t2\r\nc\t3\n");
}
