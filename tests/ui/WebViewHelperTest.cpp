// The web view helper process on its own, on a private X server: the editor's side of
// the socket is played by the test, the parent window is one the test creates.

#include "LocalSite.hpp"
#include "PageCalls.hpp"
#include "webview/HelperFrames.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// After gtest: Xlib defines None and Bool as macros.
#include "XdndDrop.hpp"
#include <X11/Xlib.h>
#undef Bool

extern char** environ;

namespace rotanova {
namespace {

using namespace helperframes;

// Liveness bound for anything the helper does (page load, quitting): generous, since
// a loaded CI machine may be slow; no test measures time.
constexpr int kPatienceMs = 60000;

pid_t spawn(std::vector<std::string> arguments, int standardInput = -1)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standardInput >= 0)
        posix_spawn_file_actions_adddup2(&actions, standardInput, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits for the process to end; false when it is still running after the bound.
bool waitForExit(pid_t pid)
{
    for (int waited = 0; waited < kPatienceMs; waited += 20) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        ::usleep(20000);
    }
    return false;
}

class WebViewHelper : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A private X server; it writes its display number to the pipe when ready.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        server_ = spawn(
            {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        ::close(ready[1]);
        ASSERT_GT(server_, 0) << "Xvfb (Debian xvfb) is needed";
        char number[32] = {};
        ssize_t got = ::read(ready[0], number, sizeof number - 1);
        ::close(ready[0]);
        ASSERT_GT(got, 0) << "Xvfb did not start";
        std::string display = ":" + std::to_string(std::strtol(number, nullptr, 10));
        ::setenv("DISPLAY", display.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 640, 480, 0, 0, 0);
        XMapWindow(display_, parent_);
        XSync(display_, False);
        const char* base = std::getenv("TMPDIR");
        std::string folder
            = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/rotanova-helper-test-XXXXXX";
        ASSERT_NE(::mkdtemp(&folder[0]), nullptr);
        folder_ = folder;
        trace_ = folder_ + "/trace.txt";
    }

    void TearDown() override
    {
        if (socket_ >= 0)
            ::close(socket_);
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
            ::waitpid(helper_, nullptr, 0);
        }
        if (display_ != nullptr)
            XCloseDisplay(display_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    void startHelper(const std::string& page)
    {
        int sockets[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
        ::setenv("ROTANOVA_WEBVIEW_TRACE", trace_.c_str(), 1);
        helper_ = spawn({ROTANOVA_WEBVIEW_HELPER, std::to_string(parent_), "640", "480", "1000"}, sockets[1]);
        ::unsetenv("ROTANOVA_WEBVIEW_TRACE");
        ::close(sockets[1]);
        socket_ = sockets[0];
        ASSERT_GT(helper_, 0);
        for (const std::string& script : pageBridgeScripts())
            send(kInitialScript, script);
        send(kLoad, "data:text/html;charset=utf-8," + page);
    }

    void send(char kind, const std::string& payload)
    {
        const std::string frame = encodeFrame(kind, payload);
        ASSERT_EQ(::send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }

    // The page's messages until (and with) the one wanted; fails after the bound.
    std::vector<std::string> messagesUntil(const std::string& wanted)
    {
        for (int waited = 0; waited < kPatienceMs; waited += 50) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                reader_.append(buffer, static_cast<std::size_t>(got));
                char kind = 0;
                std::string payload;
                while (reader_.next(kind, payload)) {
                    EXPECT_EQ(kind, kPageMessage);
                    messages_.push_back(payload);
                    if (payload == wanted)
                        return messages_;
                }
            }
        }
        ADD_FAILURE() << "the page never posted '" << wanted << "'";
        return messages_;
    }

    // The helper's trace as far as its lines are complete: the helper writes it while
    // the test reads, and a line still being written is left for the next look.
    std::string traceText() const
    {
        std::ifstream file(trace_);
        std::ostringstream text;
        text << file.rdbuf();
        const std::string whole = text.str();
        return whole.substr(0, whole.rfind('\n') + 1);
    }

    // Waits until the trace has a line that begins with `line`; fails after the bound.
    bool traceHasLine(const std::string& line)
    {
        for (int waited = 0; waited < kPatienceMs; waited += 20) {
            const std::string text = traceText();
            if (text.compare(0, line.size(), line) == 0 || text.find("\n" + line) != std::string::npos)
                return true;
            ::usleep(20000);
        }
        ADD_FAILURE() << "the helper never traced '" << line << "'; trace:\n" << traceText();
        return false;
    }

    // Asks the page to answer with a message only it can send; true when it did.
    bool pageStillThere(const std::string& tag)
    {
        send(kRunScript, "typeof(stillHere) === 'function' && stillHere('" + tag + "')");
        const std::vector<std::string> messages = messagesUntil("here " + tag);
        return !messages.empty() && messages.back() == "here " + tag;
    }

    static pid_t server_;
    Display* display_ = nullptr;
    Window parent_ = 0;
    std::string folder_;
    std::string trace_;
    pid_t helper_ = -1;
    int socket_ = -1;
    FrameReader reader_;
    std::vector<std::string> messages_;
};

pid_t WebViewHelper::server_ = -1;

// Posts a number and an object (not messages), tries the message handler without the
// bridge (only the bridge's own script world can reach it), then greets; answers every
// stateChanged.
const char kPage[] = "<script>"
                     "window.chrome.webview.postMessage(42);"
                     "window.chrome.webview.postMessage({a: 1});"
                     "try { window.webkit.messageHandlers.rotanova.postMessage('around the bridge'); } catch (e) {}"
                     "function stateChanged(key, value) { postMessage('got ' + key + ' ' + value); }"
                     "setParameterValue(7, 0.5);"
                     "postMessage('plugin hello');"
                     "</script>";

TEST_F(WebViewHelper, CarriesOnlyTextMessagesOutAndRunsScriptsInThePage)
{
    startHelper(kPage);
    EXPECT_EQ(messagesUntil("plugin hello"), (std::vector<std::string>{"setparam 7 0.5", "plugin hello"}));

    send(kRunScript, stateChangedCall("windowStart", "MQ=="));
    EXPECT_EQ(messagesUntil("got windowStart MQ==").back(), "got windowStart MQ==");
    send(kRunScript, stateChangedCall("ui", "it's\n\xe2\x80\xa8 fine"));
    EXPECT_EQ(messagesUntil("got ui it's\n\xe2\x80\xa8 fine").back(), "got ui it's\n\xe2\x80\xa8 fine");
}

TEST_F(WebViewHelper, QuitsWhenTheEditorClosesItsSocket)
{
    startHelper(kPage);
    messagesUntil("plugin hello");
    ::close(socket_);
    socket_ = -1;
    EXPECT_TRUE(waitForExit(helper_));
    helper_ = -1;
}

TEST_F(WebViewHelper, QuitsWhenItsParentWindowGoesAway)
{
    startHelper(kPage);
    messagesUntil("plugin hello");
    XDestroyWindow(display_, parent_);
    XSync(display_, False);
    EXPECT_TRUE(waitForExit(helper_));
    helper_ = -1;
}

TEST_F(WebViewHelper, StartsADragOfTheFileFromThePressInTheView)
{
    startHelper(kPage);
    messagesUntil("plugin hello");
    const std::string clip = folder_ + "/clip.mid";
    std::ofstream(clip) << "MThd";

    // A real press inside the view, as the page's drag gesture begins with one.
    ASSERT_EQ(std::system("xdotool mousemove 100 100 mousedown 1"), 0) << "xdotool (Debian xdotool) is needed";
    const Atom dndSelection = XInternAtom(display_, "XdndSelection", False);
    EXPECT_EQ(XGetSelectionOwner(display_, dndSelection), 0u) << "a press alone starts no drag";
    send(kDragFile, clip);
    bool dragging = false;
    for (int waited = 0; waited < kPatienceMs && !dragging; waited += 50) {
        dragging = XGetSelectionOwner(display_, dndSelection) != 0;
        if (!dragging)
            ::usleep(50000);
    }
    std::system("xdotool mouseup 1");
    EXPECT_TRUE(dragging) << "no drag source owns the drag-and-drop selection";
    EXPECT_TRUE(traceHasLine("drag " + clip));
}

// The page of the navigation cases: things a user may click (each 200 x 50 pixels, one
// under the other from the top left), a form, and a function only this page has.
std::string navigationPage(const std::string& site)
{
    const std::string place = "style='position:absolute;left:0;width:200px;height:50px;display:block;top:";
    return "<html><body style='margin:0'>"
           "<a id='link' "
        + place + "0px' href='" + site
        + "link'>link</a>"
          "<a id='blank' "
        + place + "60px' href='" + site
        + "blank' target='_blank'>new window</a>"
          "<button id='open' "
        + place + "120px' onclick=\"window.open('" + site
        + "opened')\">open</button>"
          "<a id='download' "
        + place + "180px' href='" + site
        + "clip.mid' download>download</a>"
          "<form id='form' action='"
        + site
        + "form'><input name='q' value='1'></form>"
          "<script>"
          "function stillHere(tag) { postMessage('here ' + tag); }"
          "postMessage('plugin hello');"
          "</script></body></html>";
}

// Any page of the local site tries to talk to the plug-in in every way a page can.
const char kForeignPage[]
    = "<html><body><script>"
      "try { postMessage('plugin foreign ' + location.pathname); } catch (e) {}"
      "try { window.chrome.webview.postMessage('plugin foreign ' + location.pathname); } catch (e) {}"
      "try { window.webkit.messageHandlers.rotanova.postMessage('plugin foreign ' + location.pathname); } catch (e) {}"
      "</script></body></html>";

TEST_F(WebViewHelper, StaysOnItsPageWhateverThePageOrTheUserTriesToOpen)
{
    testing::LocalSite site(kForeignPage);
    const std::string address = site.address();
    ASSERT_FALSE(address.empty());
    startHelper(navigationPage(address));
    messagesUntil("plugin hello");

    struct Case {
        const char* name;
        const char* click; // xdotool position of what the user clicks, or null
        std::string script; // what the page runs, when the user clicks nothing
        std::string refusal;
    };
    const Case cases[] = {
        {"link", "100 25", "", "refused navigation " + address + "link"},
        {"link to a new window", "100 85", "", "refused new window " + address + "blank"},
        {"window.open", "100 145", "", "refused new window " + address + "opened"},
        {"download link", "100 205", "", "refused navigation " + address + "clip.mid"},
        {"form", nullptr, "document.getElementById('form').submit()", "refused navigation " + address + "form?q=1"},
        {"location", nullptr, "location.href = '" + address + "location'",
         "refused navigation " + address + "location"},
        {"frame", nullptr,
         "document.body.appendChild(Object.assign(document.createElement('iframe'), {src: '" + address + "frame'}))",
         "refused navigation " + address + "frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.click != nullptr)
            ASSERT_EQ(std::system((std::string("xdotool mousemove ") + c.click + " click 1").c_str()), 0)
                << "xdotool (Debian xdotool) is needed";
        else
            send(kRunScript, c.script);
        EXPECT_TRUE(traceHasLine(c.refusal));
        EXPECT_TRUE(pageStillThere(c.name));
    }

    // A URI dropped on the view, as from a browser's address bar.
    const Window view = testing::findXdndWindow(display_, parent_);
    ASSERT_NE(view, 0u) << "the helper's window takes no part in drag and drop";
    const testing::DropOutcome drop = testing::dropUris(display_, view, 300, 300, address + "dropped\r\n", kPatienceMs);
    EXPECT_TRUE(drop.answered) << "the view did not answer the drag";
    EXPECT_FALSE(drop.accepted) << "the view would take a dropped URI";
    EXPECT_FALSE(drop.dataRequested) << "the view asked for the dropped URI";
    EXPECT_TRUE(pageStillThere("drop"));

    EXPECT_EQ(site.requests(), std::vector<std::string>{}) << "the view fetched a page of another site";
    for (const std::string& message : messages_)
        EXPECT_EQ(message.find("foreign"), std::string::npos) << message;
}

} // namespace
} // namespace rotanova
