#include "StandardErrorCapture.hpp"
#include "TemporaryFolder.hpp"
#include "WindowStorage.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotanova {
namespace {

using testing::fileExists;
using testing::listFolder;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

TEST(WindowStorageFormat, ReadsWhatHandWrittenFilesHold)
{
    struct Case {
        std::string file;
        WindowStorage expected;
    };
    const Case cases[] = {
        {"", {}},
        {"a\t1\nb\t2\n", {{"a", "1"}, {"b", "2"}}},
        {"a\t1", {{"a", "1"}}}, // last line without its line feed
        {"a\t1\r\nb\t2\r\n", {{"a", "1\r"}, {"b", "2\r"}}}, // Windows line ends keep their CR
        {"no tab here\nb\t2\n", {{"b", "2"}}}, // a line without a tab is skipped
        {"a\t1\na\t3\n", {{"a", "3"}}}, // the last line of a key wins
        {"\tempty key\n", {{"", "empty key"}}},
        {"k\tv\twith tab\n", {{"k", "v\twith tab"}}},
        {"\n\n\na\t1\n", {{"a", "1"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWindowStorage(c.file), c.expected) << c.file;
}

TEST(WindowStorageFormat, WritesOneLinePerEntryInByteOrder)
{
    const WindowStorage storage = {{"b", "2"}, {"a", "1"}, {"B", "3"}, {"ab", "4"}, {"\xc3\xa9", "5"}};
    EXPECT_EQ(formatWindowStorage(storage), "B\t3\na\t1\nab\t4\nb\t2\n\xc3\xa9\t5\n");
    EXPECT_EQ(formatWindowStorage({}), "");
}

class WindowStorageFile : public ::testing::Test {
protected:
    std::string file() const { return folder.settingsFolder() + "/window-storage.txt"; }
    bool store(const std::string& key, const std::string& value)
    {
        return storeWindowEntry(folder.settingsFolder(), key, value);
    }
    void SetUp() override
    {
        ::mkdir((folder.path() + "/config/Halvorn Sound").c_str(), 0755);
        ::mkdir(folder.settingsFolder().c_str(), 0755);
    }
    TemporaryFolder folder;
};

TEST_F(WindowStorageFile, NoFileReadsAsEmpty)
{
    EXPECT_TRUE(loadWindowStorage(folder.settingsFolder()).empty());
    EXPECT_FALSE(fileExists(file()));
}

TEST_F(WindowStorageFile, StoresKeepOtherEntriesAndRewriteInOrder)
{
    writeFile(file(), "b\t2\nstray line\na\t1\n");
    EXPECT_TRUE(store("rotanovaWindowScale", "MS4y"));
    EXPECT_EQ(readFile(file()), "a\t1\nb\t2\nrotanovaWindowScale\tMS4y\n");
}

TEST_F(WindowStorageFile, AnEmptyValueRemovesTheKey)
{
    EXPECT_TRUE(store("one", "MQ=="));
    EXPECT_TRUE(store("two", "Mg=="));
    EXPECT_TRUE(store("one", ""));
    EXPECT_EQ(readFile(file()), "two\tMg==\n");
    EXPECT_TRUE(store("two", ""));
    EXPECT_TRUE(fileExists(file()));
    EXPECT_EQ(readFile(file()), "");
}

TEST_F(WindowStorageFile, KeepsCarriageReturnsOfHandWrittenLines)
{
    writeFile(file(), "a\t1\r\nb\t2\r\n");
    EXPECT_TRUE(store("c", "3"));
    EXPECT_EQ(readFile(file()), "a\t1\r\nb\t2\r\nc\t3\n");
}

TEST_F(WindowStorageFile, RefusesEntriesThatWouldNotReadBackAsTheyWere)
{
    writeFile(file(), "a\t1\n");
    const std::pair<std::string, std::string> refused[] = {
        {"", "MQ=="}, // empty key
        {"with\ttab", "MQ=="},
        {"with\nfeed", "MQ=="},
        {"k", "forged\nrotanovaWindowScale\tOS45"}, // would forge a second entry
        {"k", "value\r"},
        {"k", "a\rb"},
    };
    for (const auto& entry : refused)
        EXPECT_FALSE(store(entry.first, entry.second)) << entry.first << " / " << entry.second;
    EXPECT_EQ(readFile(file()), "a\t1\n");
}

TEST_F(WindowStorageFile, RewritesByReplacingTheFileNotByTruncatingIt)
{
    // A second name for the old file still shows the old contents whole: the store
    // wrote a new file and renamed it over, so a crash mid-write cannot leave a
    // shortened settings file.
    writeFile(file(), "a\t1\nb\t2\n");
    const std::string oldName = folder.path() + "/old-contents";
    ASSERT_EQ(::link(file().c_str(), oldName.c_str()), 0);
    EXPECT_TRUE(store("c", "3"));
    EXPECT_EQ(readFile(oldName), "a\t1\nb\t2\n");
    EXPECT_EQ(readFile(file()), "a\t1\nb\t2\nc\t3\n");
    EXPECT_EQ(listFolder(folder.settingsFolder()), "window-storage.txt"); // no temporary file left over
}

TEST_F(WindowStorageFile, AFailedRewriteLeavesTheOldFile)
{
    // A folder where the file should be: the new contents cannot take its place.
    const std::string blocked = folder.path() + "/blocked";
    ::mkdir(blocked.c_str(), 0755);
    ::mkdir((blocked + "/window-storage.txt").c_str(), 0755);
    writeFile(blocked + "/window-storage.txt/keep", "x");
    EXPECT_FALSE(storeWindowEntry(blocked, "a", "1"));
    EXPECT_EQ(listFolder(blocked), "window-storage.txt");
}

// A store cut short, by a crash of the host or by a write the system refuses (here: a
// file size limit, which kills the writer or fails its write) leaves the old file as it
// was and nothing else.
TEST_F(WindowStorageFile, AStoreCutShortLeavesTheOldFileAndNothingElse)
{
    for (const bool crash : {true, false}) {
        SCOPED_TRACE(crash ? "crash" : "refused write");
        writeFile(file(), "a\t1\nb\t2\n");
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
            const rlimit limit{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::_exit(storeWindowEntry(folder.settingsFolder(), "c", std::string(4096, 'x')) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        if (crash)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
        EXPECT_EQ(listFolder(folder.settingsFolder()), "window-storage.txt");
        EXPECT_EQ(readFile(file()), "a\t1\nb\t2\n");
    }
}

// A storage file that is a link (the settings kept elsewhere) stays a link: the store
// writes through to the file it leads to, which keeps its permissions. A link that
// leads nowhere is not written through, and the log says why.
TEST_F(WindowStorageFile, ALinkedFileKeepsItsLinkAndALinkToNothingIsRefused)
{
    const std::string elsewhere = folder.path() + "/elsewhere";
    ::mkdir(elsewhere.c_str(), 0755);
    const std::string target = elsewhere + "/storage.txt";
    for (const std::string& link : {target, std::string("../../../elsewhere/storage.txt")}) {
        SCOPED_TRACE(link);
        writeFile(target, "a\t1\n");
        ::chmod(target.c_str(), 0600);
        ::unlink(file().c_str());
        ASSERT_EQ(::symlink(link.c_str(), file().c_str()), 0);
        EXPECT_TRUE(store("b", "2"));
        struct stat entry { };
        ASSERT_EQ(::lstat(file().c_str(), &entry), 0);
        EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "the link was replaced by a file";
        EXPECT_EQ(readFile(target), "a\t1\nb\t2\n");
        ASSERT_EQ(::stat(target.c_str(), &entry), 0);
        EXPECT_EQ(entry.st_mode & 07777, 0600u);
        EXPECT_EQ(listFolder(elsewhere), "storage.txt");
        EXPECT_EQ(listFolder(folder.settingsFolder()), "window-storage.txt");
    }

    ::unlink(target.c_str());
    bool stored = true;
    const std::string log = testing::standardErrorOf([&] { stored = store("c", "3"); });
    EXPECT_FALSE(stored);
    EXPECT_NE(log.find("link that leads to no file"), std::string::npos) << log;
    EXPECT_EQ(listFolder(elsewhere), "");
    EXPECT_EQ(listFolder(folder.settingsFolder()), "window-storage.txt");
}

} // namespace
} // namespace rotanova
