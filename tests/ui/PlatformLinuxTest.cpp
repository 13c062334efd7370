#include "ClipExport.hpp"
#include "StandardErrorCapture.hpp"
#include "TemporaryFolder.hpp"
#include "platform/Platform.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotanova {
namespace {

using testing::fileExists;
using testing::TemporaryFolder;
using testing::writeFile;

TEST(LinuxFolders, SettingsLiveUnderTheXdgConfigFolderElseDotConfig)
{
    TemporaryFolder folder;
    EXPECT_EQ(platform::userSettingsFolder(), folder.path() + "/config/Halvorn Sound/Rotanova");
    EXPECT_TRUE(fileExists(folder.path() + "/config/Halvorn Sound/Rotanova"));

    folder.unsetEnvironment("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::userSettingsFolder(), folder.path() + "/home/.config/Halvorn Sound/Rotanova");
    EXPECT_TRUE(fileExists(folder.path() + "/home/.config/Halvorn Sound/Rotanova"));

    folder.setEnvironment("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
    EXPECT_EQ(platform::userSettingsFolder(), folder.path() + "/home/.config/Halvorn Sound/Rotanova");
}

TEST(LinuxFolders, DocumentsComeFromTheEnvironmentThenUserDirsThenHome)
{
    struct Case {
        const char* userDirs; // contents of user-dirs.dirs, or null for no file
        const char* expectedUnderRoot;
    };
    const Case cases[] = {
        {nullptr, "/home/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/Dokumente"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\n  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n",
         "/home/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/Documents"}, // the home folder means none
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n", "/home/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", "/home/Documents"}, // not $HOME followed by a slash
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        folder.unsetEnvironment("XDG_DOCUMENTS_DIR");
        if (c.userDirs != nullptr)
            writeFile(folder.path() + "/config/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(platform::documentsFolder(), folder.path() + c.expectedUnderRoot) << (c.userDirs ? c.userDirs : "");
    }
    TemporaryFolder folder;
    EXPECT_EQ(platform::documentsFolder(), folder.path() + "/documents");
}

TEST(LinuxFolders, TemporaryFolderIsTmpdirElseTmp)
{
    TemporaryFolder folder;
    EXPECT_EQ(platform::temporaryFolder(), folder.path() + "/tmp");
    folder.unsetEnvironment("TMPDIR");
    EXPECT_EQ(platform::temporaryFolder(), "/tmp");
}

mode_t permissionsOf(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(LinuxFolders, TheDragFolderIsTheUsersAloneInTheRuntimeFolderElseTheTemporaryOne)
{
    TemporaryFolder folder;
    const std::string inRuntime = folder.path() + "/run/Rotanova Drag";
    const std::string inTemporary = folder.path() + "/tmp/Rotanova Drag-" + std::to_string(::geteuid());
    EXPECT_EQ(platform::privateTemporaryFolder("Rotanova Drag"), inRuntime);
    EXPECT_EQ(permissionsOf(inRuntime), 0700u);

    folder.setEnvironment("XDG_RUNTIME_DIR", folder.path() + "/missing"); // the session's folder is gone
    EXPECT_EQ(platform::privateTemporaryFolder("Rotanova Drag"), inTemporary);
    folder.unsetEnvironment("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::privateTemporaryFolder("Rotanova Drag"), inTemporary);
    EXPECT_EQ(permissionsOf(inTemporary), 0700u);
    EXPECT_EQ(writeDragClipFile("clip.mid", "MThd"), inTemporary + "/clip.mid");

    // One made earlier open to everyone is closed to others.
    ::chmod(inTemporary.c_str(), 0777);
    EXPECT_EQ(platform::privateTemporaryFolder("Rotanova Drag"), inTemporary);
    EXPECT_EQ(permissionsOf(inTemporary), 0700u);
}

// In the shared temporary folder another user may make the drag folder first, to read
// or swap the clips: it is refused, with a line in the log, and no clip goes there.
TEST(LinuxFolders, ADragFolderOfAnotherUserIsRefused)
{
    TemporaryFolder folder;
    folder.unsetEnvironment("XDG_RUNTIME_DIR");
    const std::string theirs = folder.path() + "/tmp/Rotanova Drag-" + std::to_string(::geteuid());
    ::mkdir(theirs.c_str(), 0777);
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    if (::chown(theirs.c_str(), other, other) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    std::string written = "not called";
    const std::string log = testing::standardErrorOf([&] { written = writeDragClipFile("clip.mid", "MThd"); });
    EXPECT_EQ(written, "");
    EXPECT_EQ(testing::listFolder(theirs), "");
    EXPECT_NE(log.find("not the user's own"), std::string::npos) << log;
}

TEST(LinuxFiles, AnExistingNameIsNeverOverwritten)
{
    TemporaryFolder folder;
    writeFile(folder.path() + "/clip.mid", "mine");
    ::mkdir((folder.path() + "/clip 2.mid").c_str(), 0755); // a folder of that name is taken too
    EXPECT_EQ(platform::writeUniqueFile(folder.path(), "clip.mid", "new"), folder.path() + "/clip 3.mid");
    EXPECT_EQ(testing::readFile(folder.path() + "/clip.mid"), "mine");
    EXPECT_EQ(platform::writeUniqueFile(folder.path() + "/missing", "clip.mid", "new"), "");
}

// In a shared temporary folder another user may have made the clip folder, or a link
// of its name, first: nothing is written into a folder that is not the user's own.
TEST(LinuxFiles, NothingIsWrittenIntoAFolderOrThroughALinkOfAnotherUser)
{
    TemporaryFolder folder;
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    const std::string theirs = folder.path() + "/theirs";
    const std::string linked = folder.path() + "/linked";
    ::mkdir(theirs.c_str(), 0777);
    ASSERT_EQ(::symlink(folder.path().c_str(), linked.c_str()), 0);
    if (::chown(theirs.c_str(), other, other) != 0 || ::lchown(linked.c_str(), other, other) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    EXPECT_EQ(platform::writeUniqueFile(theirs, "clip.mid", "x"), "");
    EXPECT_EQ(platform::writeUniqueFile(linked, "clip.mid", "x"), "");
    EXPECT_FALSE(fileExists(theirs + "/clip.mid"));
    EXPECT_FALSE(fileExists(folder.path() + "/clip.mid"));

    // The user's own link to the user's own folder is followed.
    const std::string own = folder.path() + "/own";
    ASSERT_EQ(::symlink(folder.path().c_str(), own.c_str()), 0);
    EXPECT_EQ(platform::writeUniqueFile(own, "clip.mid", "x"), own + "/clip.mid");
    EXPECT_TRUE(fileExists(folder.path() + "/clip.mid"));
}

} // namespace
} // namespace rotanova
