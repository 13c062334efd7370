// The editor's end of the web view helper against helpers that misbehave (stand-ins):
// one that floods, one that stops reading, one that is stopped. Every poll returns
// within its byte bound, waiting frames keep only the newest parameter values and stay
// bounded, and closing the editor does not hang.

#include "StandInProcess.hpp"
#include "TemporaryFolder.hpp"
#include "webview/HelperConnection.hpp"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace rotanova {
namespace {

using helperframes::kRunScript;
using testing::TemporaryFolder;

class MisbehavingHelper : public ::testing::Test {
protected:
    // Starts the stand-in in the given mode; its report tells its process id.
    void start(const char* mode)
    {
        folder_.setEnvironment("ROTANOVA_STAND_IN_MODE", mode);
        folder_.setEnvironment("ROTANOVA_STAND_IN_REPORT", folder_.path() + "/report");
        folder_.setEnvironment("ROTANOVA_STAND_IN_RECORD", recordPath());
        ::unlink((folder_.path() + "/report").c_str()); // an earlier stand-in's
        connection_ = HelperConnection::start(ROTANOVA_HELPER_STAND_IN, {});
        ASSERT_NE(connection_, nullptr);
        const std::string report = testing::waitForWholeFile(folder_.path() + "/report");
        ASSERT_FALSE(report.empty()) << "the stand-in never ran";
        pid_ = std::atoi(testing::reportLine(report, "pid").c_str());
    }

    // Waits until the stand-in has stopped itself.
    bool standInStopped() const
    {
        for (int waited = 0; waited < testing::kStandInPatienceMs; waited += 10) {
            const std::string stat = testing::readFile("/proc/" + std::to_string(pid_) + "/stat");
            const std::size_t close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T')
                return true;
            ::usleep(10000);
        }
        return false;
    }

    std::string recordPath() const { return folder_.path() + "/record"; }

    TemporaryFolder folder_;
    std::unique_ptr<HelperConnection> connection_;
    int pid_ = 0;
};

TEST_F(MisbehavingHelper, AFloodingHelperGetsOnlyItsShareOfEachPoll)
{
    start("flood");
    const std::size_t frameSize = 5 + std::string("plugin flood ").size() + 100;
    // Polls until several polls' worth has come through: a slow machine (or a sanitizer
    // build) may start the stand-in's flood only after the first few ticks.
    const std::size_t wanted = 3 * HelperConnection::kReadPerPoll;
    std::size_t total = 0;
    for (int tick = 0, waited = 0; total < wanted && waited < testing::kStandInPatienceMs; ++tick, waited += 10) {
        std::size_t bytes = 0;
        connection_->poll([&](const std::string& message) { bytes += 5 + message.size(); });
        // A frame begun in the poll before may complete in this one.
        EXPECT_LE(bytes, HelperConnection::kReadPerPoll + frameSize) << "tick " << tick;
        total += bytes;
        ::usleep(10000);
    }
    EXPECT_GE(total, wanted);
    connection_.reset();
    EXPECT_TRUE(testing::waitUntilEnded(pid_));
}

TEST_F(MisbehavingHelper, ClosingEndsAHelperThatStoppedReadingOrWasStopped)
{
    for (const char* mode : {"deaf", "stopped"}) {
        SCOPED_TRACE(mode);
        start(mode);
        if (std::string(mode) == "stopped")
            ASSERT_TRUE(standInStopped());
        // More than its socket holds: the rest waits here.
        for (int i = 0; i < 4; ++i)
            connection_->send(kRunScript, std::string(256 * 1024, 'x'));
        EXPECT_TRUE(connection_->connected());
        connection_.reset(); // returns: asks it to quit, to terminate, then kills it
        EXPECT_TRUE(testing::waitUntilEnded(pid_));
    }
}

TEST_F(MisbehavingHelper, FramesWaitingForAStoppedHelperKeepOnlyTheNewestParameterValues)
{
    start("record");
    ASSERT_TRUE(standInStopped());
    // Fills the socket, so that everything after it waits in the outbox.
    const std::string big(1 << 20, 'a');
    connection_->send(kRunScript, big);
    std::string expected = "S " + std::to_string(big.size()) + " " + big.substr(0, 40) + "\n";
    for (int i = 0; i < 1000; ++i) {
        connection_->sendLatest(2, kRunScript, "playhead " + std::to_string(i));
        if (i % 20 == 0) {
            const std::string script = "script " + std::to_string(i / 20);
            connection_->send(kRunScript, script);
            expected += "S " + std::to_string(script.size()) + " " + script + "\n";
        }
        if (i % 100 == 0)
            connection_->sendLatest(4, kRunScript, "hits " + std::to_string(i));
        if (i == 900)
            expected += "S 8 hits 900\n";
    }
    expected += "S 12 playhead 999\n";
    EXPECT_LT(connection_->waitingBytes(), big.size() + 4096) << "superseded values piled up";

    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    for (int waited = 0; waited < testing::kStandInPatienceMs && connection_->waitingBytes() > 0; waited += 10) {
        connection_->poll([](const std::string&) {});
        ::usleep(10000);
    }
    EXPECT_EQ(connection_->waitingBytes(), 0u);
    EXPECT_TRUE(connection_->connected());
    connection_.reset(); // the stand-in writes its record when its socket ends
    EXPECT_EQ(testing::waitForWholeFile(recordPath()), expected);
}

TEST_F(MisbehavingHelper, AHelperThatNeverReadsAgainIsLetGoPastTheOutboxLimit)
{
    start("stopped");
    ASSERT_TRUE(standInStopped());
    const std::string megabyte(1 << 20, 'x');
    const std::size_t fitting = HelperConnection::kOutboxLimit / megabyte.size() - 1;
    for (std::size_t i = 0; i < fitting; ++i)
        connection_->send(kRunScript, megabyte);
    EXPECT_TRUE(connection_->connected()) << "let go before the limit";
    for (int i = 0; i < 3; ++i)
        connection_->send(kRunScript, megabyte);
    EXPECT_FALSE(connection_->connected()) << "kept past the limit";
    EXPECT_EQ(connection_->waitingBytes(), 0u);
    connection_->poll([](const std::string&) { ADD_FAILURE() << "a message from a helper let go"; });
    connection_.reset();
    EXPECT_TRUE(testing::waitUntilEnded(pid_));
}

} // namespace
} // namespace rotanova
