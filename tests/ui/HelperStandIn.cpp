// A stand-in for the programs the editor starts (the web view helper, xdg-open). It
// first writes a report of what it was given (arguments, parent, open descriptors,
// loader variables, ignored signals) to ROTANOVA_STAND_IN_REPORT, under a temporary
// name that it then renames, so a test reads it only when complete. Then it behaves as
// ROTANOVA_STAND_IN_MODE says:
//   hold    wait until the FIFO named by ROTANOVA_STAND_IN_HOLD is closed by its writer
//   read    read standard input until it ends
//   flood   write page messages to standard input (the helper's socket) without end
//   deaf    never read, and ignore the request to terminate
//   stopped stop itself (SIGSTOP) at once
//   record  stop itself, and once continued read frames until the socket ends; then
//           write one line per frame (kind, size, payload) to ROTANOVA_STAND_IN_RECORD

#include "webview/HelperFrames.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void writeWhole(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), path.c_str());
}

std::string describeDescriptor(int fd)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return "closed";
    if (S_ISSOCK(info.st_mode))
        return "socket";
    struct stat null { };
    if (::stat("/dev/null", &null) == 0 && info.st_rdev == null.st_rdev && S_ISCHR(info.st_mode))
        return "null";
    return "other";
}

// ownDescriptor is one the stand-in opened itself, not one it was given.
std::string report(int argc, char** argv, int ownDescriptor)
{
    std::string text = "arguments:";
    for (int i = 1; i < argc; ++i)
        text += std::string(" ") + argv[i];
    text += "\nparent: " + std::to_string(::getppid()) + "\npid: " + std::to_string(::getpid()) + "\ndescriptors:";
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(folder)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] == '.' || fd == ::dirfd(folder) || fd == ownDescriptor)
                continue;
            text += std::string(" ") + entry->d_name;
        }
        ::closedir(folder);
    }
    text += "\nstandard: " + describeDescriptor(0) + " " + describeDescriptor(1) + " " + describeDescriptor(2);
    text += "\nloader:";
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "LD_", 3) == 0)
            text += std::string(" ") + *entry;
    text += "\nkept: " + environmentValue("ROTANOVA_STAND_IN_KEPT");
    text += "\nignored signals:";
    for (int signal = 1; signal < 32; ++signal) {
        struct sigaction action { };
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            text += " " + std::to_string(signal);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    ::sigprocmask(SIG_SETMASK, nullptr, &blocked);
    text += "\nblocked signals:";
    for (int signal = 1; signal < 32; ++signal)
        if (sigismember(&blocked, signal))
            text += " " + std::to_string(signal);
    return text + "\n";
}

void readUntilEnd(int fd)
{
    char buffer[65536];
    while (::read(fd, buffer, sizeof buffer) > 0) { }
}

// The FIFO is opened before the report is written, so a test that has read the report
// always finds a reader there: its writer's non-blocking open cannot miss us. Linux
// reports a hang-up only once a writer has come and gone, so poll waits for exactly that.
int openHold() { return ::open(environmentValue("ROTANOVA_STAND_IN_HOLD").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

void holdUntilClosed(int fifo)
{
    char buffer[4096];
    for (;;) {
        pollfd wait{fifo, POLLIN, 0};
        if (::poll(&wait, 1, -1) < 0)
            continue;
        const ssize_t got = ::read(fifo, buffer, sizeof buffer);
        if (got == 0 && (wait.revents & POLLHUP) != 0)
            return;
    }
}

void flood()
{
    const std::string frame = rotanova::helperframes::encodeFrame(rotanova::helperframes::kPageMessage,
                                                                  "plugin flood " + std::string(100, 'x'));
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += frame;
    for (;;) {
        if (::write(0, many.data(), many.size()) <= 0)
            return;
    }
}

void record()
{
    ::raise(SIGSTOP);
    rotanova::helperframes::FrameReader reader;
    std::string lines;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got <= 0)
            break;
        reader.append(buffer, static_cast<std::size_t>(got));
        char kind = 0;
        std::string payload;
        while (reader.next(kind, payload))
            lines += std::string(1, kind) + " " + std::to_string(payload.size()) + " " + payload.substr(0, 40) + "\n";
    }
    writeWhole(environmentValue("ROTANOVA_STAND_IN_RECORD"), lines);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = environmentValue("ROTANOVA_STAND_IN_MODE");
    if (mode == "deaf")
        ::signal(SIGTERM, SIG_IGN);
    const int fifo = mode == "hold" ? openHold() : -1;
    writeWhole(environmentValue("ROTANOVA_STAND_IN_REPORT"), report(argc, argv, fifo));
    if (mode == "hold") {
        if (fifo >= 0)
            holdUntilClosed(fifo);
    } else if (mode == "read") {
        readUntilEnd(0);
    } else if (mode == "flood") {
        flood();
    } else if (mode == "deaf") {
        for (;;)
            ::pause();
    } else if (mode == "stopped") {
        ::raise(SIGSTOP);
        readUntilEnd(0);
    } else if (mode == "record") {
        record();
    }
    return 0;
}
