// The programs the editor starts, xdg-open for a link and the web view helper, run on
// their own: once the call returns this process has no child and no thread more, and
// the program got only what it needs, whatever the host had open, set or ignored.

#include "StandInProcess.hpp"
#include "TemporaryFolder.hpp"
#include "platform/Platform.hpp"
#include "webview/HelperConnection.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rotanova {
namespace {

using testing::TemporaryFolder;

struct StartCase {
    const char* name;
    const char* mode; // of the stand-in
    std::function<std::function<void()>(TemporaryFolder&)> start; // returns how to let the program end
    const char* arguments;
    const char* standardInputAndOutput;
};

TEST(DetachedStarts, LeaveNothingWaitingAndHandOverOnlyWhatTheProgramNeeds)
{
    const StartCase cases[] = {
        {"link opener", "hold",
         [](TemporaryFolder& folder) -> std::function<void()> {
             const std::string fifo = folder.path() + "/hold";
             ::mkfifo(fifo.c_str(), 0600);
             folder.setEnvironment("ROTANOVA_STAND_IN_HOLD", fifo);
             platform::openLink("https://halvorn-sound.example/plugins/rotanova?from=editor");
             return [fifo] {
                 const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                 if (writer >= 0)
                     ::close(writer);
             };
         },
         "https://halvorn-sound.example/plugins/rotanova?from=editor", "null null null"},
        {"web view helper", "read",
         [](TemporaryFolder&) -> std::function<void()> {
             auto connection = std::make_shared<std::unique_ptr<HelperConnection>>(
                 HelperConnection::start(ROTANOVA_HELPER_STAND_IN, {"4711", "1100", "820", "1000"}));
             EXPECT_TRUE(*connection != nullptr);
             return [connection] { connection->reset(); };
         },
         "4711 1100 820 1000", "socket null"},
    };

    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        const std::string bin = folder.path() + "/bin";
        ::mkdir(bin.c_str(), 0755);
        ASSERT_EQ(::symlink(ROTANOVA_HELPER_STAND_IN, (bin + "/xdg-open").c_str()), 0);
        const char* path = std::getenv("PATH");
        folder.setEnvironment("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        folder.setEnvironment("ROTANOVA_STAND_IN_MODE", c.mode);
        folder.setEnvironment("ROTANOVA_STAND_IN_REPORT", folder.path() + "/report");
        folder.setEnvironment("ROTANOVA_STAND_IN_KEPT", "yes");
        // What a host may have set for its own bundled libraries.
        folder.setEnvironment("LD_LIBRARY_PATH", "/opt/host/lib");
        folder.setEnvironment("LD_PRELOAD", "/opt/host/lib/libhost-hooks.so");
        // Descriptors of the host's that are not close-on-exec, a signal it ignores and
        // one its thread blocks.
        const int hostFile = ::open("/dev/null", O_RDONLY);
        int hostPipe[2];
        ASSERT_EQ(::pipe(hostPipe), 0);
        const auto previousPipeAction = ::signal(SIGPIPE, SIG_IGN);
        sigset_t blocked, previousMask;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        ::sigprocmask(SIG_BLOCK, &blocked, &previousMask);

        const int threads = testing::threadCount();
        const std::function<void()> letEnd = c.start(folder);
        EXPECT_EQ(testing::threadCount(), threads) << "a thread was left behind";
        EXPECT_FALSE(testing::hasChildProcesses()) << "the program (or a process on its way) is our child";

        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        ::signal(SIGPIPE, previousPipeAction);
        for (int fd : {hostFile, hostPipe[0], hostPipe[1]})
            ::close(fd);
        // Loader variables of the host are not for the programs, and not for our tests either.
        ::unsetenv("LD_LIBRARY_PATH");
        ::unsetenv("LD_PRELOAD");

        const std::string report = testing::waitForWholeFile(folder.path() + "/report");
        ASSERT_FALSE(report.empty()) << "the program never ran";
        EXPECT_EQ(testing::reportLine(report, "arguments"), c.arguments);
        EXPECT_NE(testing::reportLine(report, "parent"), std::to_string(::getpid()));
        EXPECT_EQ(testing::reportLine(report, "descriptors"), "0 1 2");
        EXPECT_EQ(testing::reportLine(report, "standard").substr(0, std::string(c.standardInputAndOutput).size()),
                  c.standardInputAndOutput);
        EXPECT_EQ(testing::reportLine(report, "loader"), "");
        EXPECT_EQ(testing::reportLine(report, "kept"), "yes");
        EXPECT_EQ(testing::reportLine(report, "ignored signals"), "");
        EXPECT_EQ(testing::reportLine(report, "blocked signals"), "");

        letEnd();
        EXPECT_TRUE(testing::waitUntilEnded(std::atoi(testing::reportLine(report, "pid").c_str())));
    }
}

TEST(DetachedStarts, AProgramThatCannotBeStartedIsReported)
{
    EXPECT_EQ(HelperConnection::start("/nonexistent/rotanova-webview", {}), nullptr);
    TemporaryFolder folder;
    ::mkdir((folder.path() + "/empty").c_str(), 0755);
    folder.setEnvironment("PATH", folder.path() + "/empty");
    platform::openLink("https://halvorn-sound.example/"); // no xdg-open anywhere: nothing happens
    EXPECT_FALSE(testing::hasChildProcesses());
}

} // namespace
} // namespace rotanova
