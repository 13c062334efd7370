// The page's "plugin" messages as the editor handles them on its idle tick: the
// message table, the start hand-shake, window storage, links and clip export.

#include "Base64.hpp"
#include "EditorHarness.hpp"
#include "HostSizeRequests.hpp"
#include "PluginMessageQueue.hpp"
#include "TemporaryFolder.hpp"
#include "platform/Platform.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace rotanova {
namespace {

using testing::EditorHarness;
using testing::fileExists;
using testing::listFolder;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

std::string stateCall(const std::string& key, const std::string& value)
{
    return "typeof(stateChanged) === 'function' && stateChanged('" + key + "','" + value + "')";
}

std::string event(const std::string& name, const std::string& text) { return stateCall(name, base64Encode(text)); }

class PluginMessages : public ::testing::Test {
protected:
    std::string storageFile() const { return folder.settingsFolder() + "/window-storage.txt"; }
    std::vector<std::string> send(const std::string& message)
    {
        editor.takeScripts();
        editor.post("plugin " + message);
        editor.tick();
        return editor.takeScripts();
    }

    TemporaryFolder folder;
    EditorHarness editor;
};

TEST_F(PluginMessages, HelloWithoutStorageSendsEmptyStorageThenStart)
{
    EXPECT_EQ(send("hello"), (std::vector<std::string>{event("windowStorage", ""), event("windowStart", "1")}));
    EXPECT_TRUE(fileExists(folder.settingsFolder()));
    EXPECT_FALSE(fileExists(storageFile()));
}

TEST_F(PluginMessages, HelloSendsStorageThenTheHeldUiStateThenStart)
{
    editor.ui->stateChanged("ui", "eyJ2IjoxfQ==");
    editor.ui->stateChanged("ui", "eyJ2IjoyfQ=="); // only the last value is held
    editor.ui->stateChanged("engine", "cm90YW5vdmEgMQo=");
    EXPECT_TRUE(editor.takeScripts().empty()) << "nothing reaches a page that has not said hello";
    send("store rotanovaWindowScale|MS4y");

    EXPECT_EQ(send("hello"),
              (std::vector<std::string>{
                  event("windowStorage", "rotanovaWindowScale\tMS4y\n"),
                  stateCall("ui", "eyJ2IjoyfQ=="),
                  event("windowStart", "1"),
              }));

    // From now on a new "ui" value goes to the page at once; other states never do.
    editor.ui->stateChanged("ui", "eyJ2IjozfQ==");
    editor.ui->stateChanged("preview", "1");
    EXPECT_EQ(editor.takeScripts(), std::vector<std::string>{stateCall("ui", "eyJ2IjozfQ==")});

    // A page that reloads gets the whole start again.
    EXPECT_EQ(send("hello"),
              (std::vector<std::string>{
                  event("windowStorage", "rotanovaWindowScale\tMS4y\n"),
                  stateCall("ui", "eyJ2IjozfQ=="),
                  event("windowStart", "1"),
              }));
}

TEST_F(PluginMessages, AnEmptyUiStateIsHeldButNotDeliveredAtStart)
{
    editor.ui->stateChanged("ui", "eyJ2IjoxfQ==");
    editor.ui->stateChanged("ui", nullptr);
    EXPECT_EQ(send("hello"), (std::vector<std::string>{event("windowStorage", ""), event("windowStart", "1")}));
}

TEST_F(PluginMessages, StoreChangesOneEntryAndRefusesMalformedOnes)
{
    platform::userSettingsFolder();
    writeFile(storageFile(), "b\t2\na\t1\nstray\n");
    const char* ignored[] = {
        "store nobar", "store |MQ==", "store a\tb|MQ==", "store k|two\nlines", "store k|cr\r", "storek|MQ==", "store",
    };
    for (const char* message : ignored)
        EXPECT_TRUE(send(message).empty()) << message;
    EXPECT_EQ(readFile(storageFile()), "b\t2\na\t1\nstray\n") << "refused stores leave the file untouched";

    send("store c|Mw==");
    EXPECT_EQ(readFile(storageFile()), "a\t1\nb\t2\nc\tMw==\n");
    send("store a|");
    send("store k|v|with bar");
    EXPECT_EQ(readFile(storageFile()), "b\t2\nc\tMw==\nk\tv|with bar\n");
    EXPECT_EQ(send("hello")[0], event("windowStorage", "b\t2\nc\tMw==\nk\tv|with bar\n"));
}

TEST_F(PluginMessages, TheFirstMatchingRowOfTheTableWins)
{
    send("store size|1"); // a store, although its key reads like a command
    send("size store a|b"); // a (malformed) size request, not a store
    send("open store x|y"); // an open, not a store
    EXPECT_EQ(readFile(storageFile()), "size\t1\n");
    EXPECT_TRUE(DISTRHO::frameworkCalls().empty());

    const char* unknown[]
        = {"hello ", "Hello", "size", "store", "open", "hellothere", "savefiles a.mid|", "dragfiles a.mid|", "nothing"};
    for (const char* message : unknown)
        EXPECT_TRUE(send(message).empty()) << message;
    EXPECT_EQ(listFolder(folder.path() + "/documents"), "");
    EXPECT_TRUE(DISTRHO::loggedLines().empty()) << "unknown plugin messages are ignored without a word";
}

TEST_F(PluginMessages, SizeRequestsResizeTheWindowAndTheView)
{
    send("size 1100 820 1000 700");
    EXPECT_EQ(editor.ui->getWidth(), 1000u);
    EXPECT_EQ(editor.ui->getHeight(), 700u);
    EXPECT_EQ(editor.view()->width, 1000u);
    EXPECT_EQ(editor.view()->height, 700u);
    send("size 1000 700 1000 700"); // unchanged: no call
    send("size 49 700 1000 700");
    EXPECT_EQ(DISTRHO::frameworkCalls(), std::vector<std::string>{"setsize 1000 700"});
}

// A window embedded in a host that owns its size (an LV2 UI) asks the host and keeps its
// size until the host gives it another; without a way to ask, the request goes nowhere.
TEST_F(PluginMessages, SizeRequestsOfAWindowWhoseSizeIsItsHostsGoToTheHost)
{
    const std::uintptr_t window = editor.ui->getWindow().getNativeWindowHandle();
    std::vector<std::string> asked;
    HostSizeRequests::instance().add(window, [&](unsigned width, unsigned height) {
        asked.push_back(std::to_string(width) + "x" + std::to_string(height));
    });
    send("size 1100 820 1000 700");
    EXPECT_EQ(asked, std::vector<std::string>{"1000x700"});
    EXPECT_EQ(editor.ui->getWidth(), 1100u) << "the window resized itself behind its host's back";
    EXPECT_EQ(editor.view()->width, 1100u);

    // The host's answer, whatever it is, is the window's size, and the view follows.
    editor.ui->setSize(900, 650);
    EXPECT_EQ(editor.view()->width, 900u);
    EXPECT_EQ(editor.view()->height, 650u);

    HostSizeRequests::instance().add(window, {});
    send("size 900 650 800 600");
    EXPECT_EQ(editor.ui->getWidth(), 900u);
    EXPECT_EQ(asked.size(), 1u);

    HostSizeRequests::instance().remove(window);
    send("size 900 650 800 600");
    EXPECT_EQ(editor.ui->getWidth(), 800u) << "a window on its own resizes through the framework";
}

TEST_F(PluginMessages, ASizeRequestAndHelloBetweenTwoTicksAreHandledOnOneTickInOrder)
{
    editor.view()->history.clear();
    editor.post("plugin size 1100 820 1000 700");
    editor.post("plugin hello");
    editor.tick();
    EXPECT_EQ(editor.view()->history,
              (std::vector<std::string>{
                  "resize 1000 700",
                  event("windowStorage", ""),
                  event("windowStart", "1"),
              }));
}

TEST_F(PluginMessages, SaveFileAnswersWithThePathOrWhyNot)
{
    const std::string bytes("MThd\0\0\0\x06", 8);
    const std::string clips = folder.clipsFolder();
    EXPECT_EQ(send("savefile clip.mid|" + base64Encode(bytes)),
              std::vector<std::string>{event("windowSaved", clips + "/clip.mid")});
    EXPECT_EQ(readFile(clips + "/clip.mid"), bytes);
    EXPECT_EQ(send("savefile clip.mid|"), std::vector<std::string>{event("windowSaved", clips + "/clip 2.mid")});
    EXPECT_EQ(readFile(clips + "/clip 2.mid"), "") << "an empty payload is an empty file";

    // Names the page may not use, and messages without a payload, get no answer at all.
    const char* silent[]
        = {"savefile c:clip.mid|AAAA", "savefile ../clip.mid|AAAA", "savefile |AAAA", "savefile clip.mid", "savefile",
           "savefile a\"b.mid|AAAA"};
    for (const char* message : silent)
        EXPECT_TRUE(send(message).empty()) << message;
    EXPECT_EQ(listFolder(clips), "clip 2.mid|clip.mid");

    writeFile(folder.path() + "/not-a-folder", "");
    folder.setEnvironment("XDG_DOCUMENTS_DIR", folder.path() + "/not-a-folder");
    EXPECT_EQ(send("savefile clip.mid|AAAA"),
              std::vector<std::string>{event("windowSaved", "!Could not save clip.mid")});
}

TEST_F(PluginMessages, DragFileWritesIntoTheDragFolderAndAsksTheViewToDrag)
{
    EXPECT_TRUE(send("dragfile clip.mid|TVRoZA==").empty()) << "a drag answers nothing";
    EXPECT_TRUE(send("savefile clip.mid|TVRoZA==").size() == 1);
    const std::string dragged = folder.dragFolder() + "/clip.mid";
    EXPECT_EQ(editor.view()->draggedFiles, std::vector<std::string>{dragged});
    EXPECT_EQ(readFile(dragged), "MThd");
    EXPECT_EQ(readFile(folder.clipsFolder() + "/clip.mid"), "MThd");

    EXPECT_TRUE(send("dragfile bad/name.mid|TVRoZA==").empty());
    EXPECT_EQ(editor.view()->draggedFiles.size(), 1u);
    EXPECT_EQ(listFolder(folder.dragFolder()), "clip.mid");
}

TEST_F(PluginMessages, OpenStartsTheBrowserOnlyForTheMakersSite)
{
    // A stand-in for xdg-open first on the search path notes each address it is given
    // in a file of its own, written under a hidden name and then renamed.
    const std::string bin = folder.path() + "/bin";
    const std::string opened = folder.path() + "/opened";
    ::mkdir(bin.c_str(), 0755);
    ::mkdir(opened.c_str(), 0755);
    writeFile(bin + "/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + opened + "/.$$\" && mv \"" + opened + "/.$$\" \"" + opened
                  + "/$$\"\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    folder.setEnvironment("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    send("open https://elsewhere.example/");
    send("open " ROTANOVA_MAKER_SITE "x$(touch " + folder.path() + "/owned)");
    send("open " ROTANOVA_MAKER_SITE "plugins/rotanova?from=editor");
    send("open " ROTANOVA_MAKER_SITE "plugins/rotanova?second");
    // The launchers run on their own; wait until two have written (bounded by the test's
    // timeout). Had a refused address been opened, it would be among the first two.
    const auto recorded = [&opened] {
        std::vector<std::string> names;
        std::stringstream list(listFolder(opened));
        for (std::string name; std::getline(list, name, '|');)
            if (!name.empty() && name[0] != '.')
                names.push_back(name);
        return names;
    };
    std::vector<std::string> files;
    while ((files = recorded()).size() < 2)
        ::usleep(10000);
    std::vector<std::string> addresses;
    for (const std::string& file : files)
        addresses.push_back(readFile(opened + "/" + file));
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses,
              (std::vector<std::string>{ROTANOVA_MAKER_SITE "plugins/rotanova?from=editor\n",
                                        ROTANOVA_MAKER_SITE "plugins/rotanova?second\n"}));
    EXPECT_FALSE(fileExists(folder.path() + "/owned"));
}

TEST_F(PluginMessages, MessagesArrivingWhileOthersAreHandledWaitForTheNextTick)
{
    // The page answers "windowStorage" at once (as it may while a handler runs a modal
    // drag loop); its message must not be handled inside the tick that is draining.
    const std::uintptr_t window = editor.ui->getWindow().getNativeWindowHandle();
    editor.view()->onScript = [window](const std::string& script) {
        if (script.find("'windowStorage'") != std::string::npos)
            PluginMessageQueue::instance().push(window, "savefile late.mid|");
    };
    const std::vector<std::string> first = send("hello");
    EXPECT_EQ(first, (std::vector<std::string>{event("windowStorage", ""), event("windowStart", "1")}));
    editor.view()->onScript = nullptr;
    editor.tick();
    EXPECT_EQ(editor.takeScripts(), std::vector<std::string>{event("windowSaved", folder.clipsFolder() + "/late.mid")});
}

TEST(PluginMessageQueueOrder, EachWindowTakesOnlyItsOwnMessagesInArrivalOrder)
{
    PluginMessageQueue& queue = PluginMessageQueue::instance();
    queue.push(1, "a1");
    queue.push(2, "b1");
    queue.push(1, "a2");
    queue.push(2, "b2");
    queue.push(1, "a3");
    EXPECT_EQ(queue.take(1), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_TRUE(queue.take(1).empty());
    EXPECT_EQ(queue.take(2), (std::vector<std::string>{"b1", "b2"}));
}

TEST(TwoEditors, EachHandlesOnlyItsOwnPluginMessages)
{
    TemporaryFolder folder;
    EditorHarness first;
    EditorHarness second;
    first.takeScripts();
    second.takeScripts();
    first.post("plugin savefile one.mid|");
    first.post("plugin savefile two.mid|");
    second.post("plugin savefile three.mid|");
    // Each web view hands its messages over on its own window's tick.
    first.view()->poll();
    second.view()->poll();

    first.tick();
    EXPECT_EQ(first.takeScripts(),
              (std::vector<std::string>{event("windowSaved", folder.clipsFolder() + "/one.mid"),
                                        event("windowSaved", folder.clipsFolder() + "/two.mid")}));
    EXPECT_TRUE(second.takeScripts().empty());
    second.tick();
    EXPECT_EQ(second.takeScripts(),
              std::vector<std::string>{event("windowSaved", folder.clipsFolder() + "/three.mid")});
}

TEST(ClosedEditors, LeaveNoMessagesBehind)
{
    TemporaryFolder folder;
    std::uintptr_t handle = 0;
    {
        EditorHarness editor;
        handle = editor.ui->getWindow().getNativeWindowHandle();
        editor.post("plugin savefile late.mid|");
        editor.view()->poll();
    }
    EXPECT_TRUE(PluginMessageQueue::instance().take(handle).empty());
}

} // namespace
} // namespace rotanova
