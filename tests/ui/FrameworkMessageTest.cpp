// The page's framework messages: handled at once (not queued), each turned into one
// framework call, or logged and otherwise ignored when malformed.

#include "EditorHarness.hpp"

#include <gtest/gtest.h>

namespace rotanova {
namespace {

using testing::EditorHarness;

TEST(FrameworkMessages, BecomeFrameworkCallsOrLogLines)
{
    struct Case {
        std::string message;
        std::string call; // empty: no call
        std::string log; // empty: nothing logged
    };
    const Case cases[] = {
        {"setparam 7 0.5", "setparam 7 0.5", ""},
        {"setparam 0 -3.25", "setparam 0 -3.25", ""},
        {"setparam 99 1e-3", "setparam 99 0.001", ""},
        {"setparam 100 1", "", "UI received malformed message 'setparam 100 1'"}, // no such parameter
        {"setparam x 1", "", "UI received malformed message 'setparam x 1'"},
        {"setparam -1 1", "", "UI received malformed message 'setparam -1 1'"},
        {"setparam 7", "", "UI received malformed message 'setparam 7'"},
        {"setparam 7 NaN", "", "UI received malformed message 'setparam 7 NaN'"},
        {"setparam 99999999999 1", "", "UI received malformed message 'setparam 99999999999 1'"},
        {"editparam 7 1", "editparam 7 begin", ""},
        {"editparam 7 0", "editparam 7 end", ""},
        {"editparam 7 yes", "editparam 7 begin", ""}, // any flag but "0" begins
        {"editparam seven 1", "", "UI received malformed message 'editparam seven 1'"},
        {"setstate note 60 100", "setstate note=60 100", ""},
        {"setstate engine cm90YW5vdmEgMQo=", "setstate engine=cm90YW5vdmEgMQo=", ""},
        {"setstate ui ", "setstate ui=", ""},
        {"setstate preview", "", "UI received malformed message 'setstate preview'"},
        {"setstate  1", "", "UI received malformed message 'setstate  1'"}, // empty key
        {"reqstatefile engine", "reqstatefile engine", ""},
        {"sendnote 0 60 100", "sendnote 0 60 100", ""},
        {"sendnote 0 60", "", "UI received malformed message 'sendnote 0 60'"},
        {"sendnote 0 128 100", "", "UI received malformed message 'sendnote 0 128 100'"},
        {"sendnote 16 60 100", "", "UI received malformed message 'sendnote 16 60 100'"},
        {"plugin", "", "UI received unknown message 'plugin'"}, // no blank: not a plugin message
        {"pluginhello", "", "UI received unknown message 'pluginhello'"},
        {"SETPARAM 7 0.5", "", "UI received unknown message 'SETPARAM 7 0.5'"},
        {"", "", "UI received unknown message ''"},
        // A log line shows the text as one line, cut at 120 bytes.
        {"forged\nUI received\x1b[0m", "", "UI received unknown message 'forged?UI received?[0m'"},
        {"setparam 7 " + std::string(200, '9'), "",
         "UI received malformed message 'setparam 7 " + std::string(109, '9') + "...'"},
    };
    for (const Case& c : cases) {
        EditorHarness editor;
        editor.post(c.message);
        editor.tick();
        const auto& calls = DISTRHO::frameworkCalls();
        if (c.call.empty())
            EXPECT_TRUE(calls.empty()) << c.message << " -> " << (calls.empty() ? "" : calls[0]);
        else
            EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.message;
        const auto& log = DISTRHO::loggedLines();
        if (c.log.empty())
            EXPECT_TRUE(log.empty()) << c.message << " -> " << (log.empty() ? "" : log[0]);
        else
            EXPECT_EQ(log, std::vector<std::string>{c.log}) << c.message;
    }
}

TEST(FrameworkMessages, AreHandledBeforeQueuedPluginMessagesOfTheSameTick)
{
    // Framework messages act in the message callback; "plugin" ones wait for the
    // drain that follows, so a size request posted first still resizes after them.
    EditorHarness editor;
    editor.post("plugin size 1100 820 1000 700");
    editor.post("setparam 1 2");
    editor.tick();
    EXPECT_EQ(DISTRHO::frameworkCalls(), (std::vector<std::string>{"setparam 1 2", "setsize 1000 700"}));
}

} // namespace
} // namespace rotanova
