// The Linux web view: a helper process (GTK 3 + WebKitGTK) that puts its view into our
// window and talks to us over a socket pair with framed messages. The helper lives
// beside the loaded module in every bundle. Everything here runs on the UI thread and
// never blocks: writes that do not fit the socket wait in an outbox for the next poll.

#include "HelperFrames.hpp"
#include "WebView.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rotanova {

namespace {

constexpr char kHelperFileName[] = "rotanova-webview";

// The folder of the module this code was loaded from (the plug-in's shared object, or
// the program itself for the standalone).
std::string moduleFolder()
{
    Dl_info info{};
    link_map* module = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&moduleFolder), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0
        && module != nullptr && module->l_name != nullptr && module->l_name[0] != '\0') {
        path = module->l_name;
    } else {
        char exe[4096];
        const ssize_t size = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (size > 0)
            path.assign(exe, static_cast<std::size_t>(size));
    }
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class WebKitGtkWebView : public WebView {
public:
    WebKitGtkWebView(pid_t helper, int socket, std::function<void(const std::string&)> onMessage)
        : helper_(helper), socket_(socket), onMessage_(std::move(onMessage))
    {
    }

    ~WebKitGtkWebView() override
    {
        // Closing the socket tells the helper to quit; the signal covers a helper
        // that is stuck and would otherwise keep the host waiting here.
        if (socket_ >= 0)
            ::close(socket_);
        ::kill(helper_, SIGTERM);
        int status = 0;
        while (::waitpid(helper_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    void send(char kind, const std::string& payload)
    {
        if (socket_ < 0)
            return;
        outbox_ += helperframes::encodeFrame(kind, payload);
        flush();
    }

    void runScript(const std::string& script) override { send(helperframes::kRunScript, script); }

    void resize(unsigned width, unsigned height) override
    {
        send(helperframes::kResize, std::to_string(width) + " " + std::to_string(height));
    }

    void dragFile(const std::string& path) override { send(helperframes::kDragFile, path); }

    void poll() override
    {
        if (socket_ < 0)
            return;
        flush();
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                reader_.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                lose();
            break;
        }
        char kind = 0;
        std::string payload;
        while (reader_.next(kind, payload)) {
            if (kind == helperframes::kPageMessage)
                onMessage_(payload);
        }
        if (reader_.broken())
            lose();
    }

private:
    void flush()
    {
        while (socket_ >= 0 && !outbox_.empty()) {
            const ssize_t sent = ::send(socket_, outbox_.data(), outbox_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                outbox_.erase(0, static_cast<std::size_t>(sent));
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else {
                if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    lose();
                break;
            }
        }
    }

    // The helper is gone: the window stays as it is and calls do nothing.
    void lose()
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        outbox_.clear();
    }

    pid_t helper_;
    int socket_;
    std::function<void(const std::string&)> onMessage_;
    std::string outbox_;
    helperframes::FrameReader reader_;
};

} // namespace

std::unique_ptr<WebView> createWebView(const WebViewOptions& options)
{
    const std::string folder = moduleFolder();
    if (folder.empty() || options.parentWindow == 0)
        return nullptr;
    std::string helperPath = folder + "/" + kHelperFileName;
    std::string parent = std::to_string(options.parentWindow);
    std::string width = std::to_string(options.width);
    std::string height = std::to_string(options.height);
    char scale[32];
    std::snprintf(scale, sizeof scale, "%d", static_cast<int>(options.scaleFactor * 1000.0 + 0.5));
    char* arguments[] = {&helperPath[0], &parent[0], &width[0], &height[0], scale, nullptr};

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;

    // The helper's end becomes its standard input (and the only descriptor of ours it keeps).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    pid_t helper = 0;
    const int failed = ::posix_spawn(&helper, helperPath.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (failed != 0) {
        ::close(sockets[0]);
        return nullptr;
    }

    auto view = std::make_unique<WebKitGtkWebView>(helper, sockets[0], options.onMessage);
    for (const std::string& script : options.initialScripts)
        view->send(helperframes::kInitialScript, script);
    view->send(helperframes::kLoad, options.url);
    return view;
}

} // namespace rotanova
