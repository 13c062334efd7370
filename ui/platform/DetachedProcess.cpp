#include "DetachedProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rotanova {
namespace platform {

namespace {

// How long the start waits at most for the program to be running (its exec to have
// happened); only a machine in trouble takes more than a few milliseconds.
constexpr int kStartPatienceMs = 5000;

// The messages on the start's report socket.
constexpr char kHandleFollows = 'P'; // from the intermediate, with the process handle
constexpr char kNoHandle = 'p'; // from the intermediate, when the system gives none
constexpr char kExecFailed = 'E'; // from the program's process, with errno

// ---- What the two child processes run. The host may have other threads, so after
// the fork only async-signal-safe calls: everything they need is prepared before.

pid_t forkWithoutHandlers()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return ::_Fork();
#else
    // The host's fork handlers are not ours to run in a process that only execs.
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
#endif
}

struct DirectoryEntry {
    unsigned long long inode;
    long long offset;
    unsigned short size;
    unsigned char type;
    char name[1];
};

// Closes every descriptor from `lowest` on but `keep`.
void closeDescriptorsFrom(int lowest, int keep)
{
#ifdef SYS_close_range
    const bool closed = keep < lowest ? ::syscall(SYS_close_range, lowest, ~0u, 0) == 0
                                      : (keep == lowest || ::syscall(SYS_close_range, lowest, keep - 1, 0) == 0)
            && ::syscall(SYS_close_range, keep + 1, ~0u, 0) == 0;
    if (closed)
        return;
#endif
    // Kernels before 5.9: the open descriptors as /proc lists them, read again until a
    // pass finds nothing more to close (closing while reading may skip entries).
    const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        for (bool closedAny = true; closedAny;) {
            closedAny = false;
            ::lseek(folder, 0, SEEK_SET);
            alignas(8) char buffer[4096];
            for (;;) {
                const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                for (long at = 0; at < got;) {
                    const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
                    at += entry->size;
                    int fd = 0;
                    const char* digit = entry->name;
                    if (*digit < '0' || *digit > '9')
                        continue;
                    for (; *digit >= '0' && *digit <= '9'; ++digit)
                        fd = fd * 10 + (*digit - '0');
                    if (fd >= lowest && fd != keep && fd != folder) {
                        ::close(fd);
                        closedAny = true;
                    }
                }
            }
        }
        ::close(folder);
        return;
    }
    // No /proc either: every number below the descriptor limit.
    rlimit limit{};
    int highest = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (1u << 20))
        highest = static_cast<int>(limit.rlim_cur);
    for (int fd = lowest; fd < highest; ++fd)
        if (fd != keep)
            ::close(fd);
}

void sendReport(int socket, char kind, int number, int descriptor)
{
    char data[1 + sizeof number];
    data[0] = kind;
    std::memcpy(data + 1, &number, sizeof number);
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    }
    while (::sendmsg(socket, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) { }
}

struct Prepared {
    std::vector<const char*> paths;
    std::vector<char*> arguments;
    std::vector<char*> environment;
    int input = -1;
    int nullDevice = -1;
    bool keepStandardError = false;
    int report = -1; // the children's end of the report socket
};

[[noreturn]] void runProgram(const Prepared& prepared)
{
    struct sigaction defaults { };
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Ours are all above 2 (see prepare), so none is overwritten here.
    ::dup2(prepared.input, 0);
    ::dup2(prepared.nullDevice, 1);
    if (!prepared.keepStandardError)
        ::dup2(prepared.nullDevice, 2);
    closeDescriptorsFrom(3, prepared.report);

    for (const char* path : prepared.paths)
        ::execve(path, prepared.arguments.data(), prepared.environment.data());
    sendReport(prepared.report, kExecFailed, errno, -1);
    ::_exit(127);
}

[[noreturn]] void runIntermediate(const Prepared& prepared)
{
    const pid_t program = forkWithoutHandlers();
    if (program == 0)
        runProgram(prepared);
    if (program > 0) {
        int handle = -1;
#ifdef SYS_pidfd_open
        // The program is still our child here, so its id cannot have been reused.
        handle = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
#endif
        sendReport(prepared.report, handle >= 0 ? kHandleFollows : kNoHandle, 0, handle);
    }
    ::_exit(program > 0 ? 0 : 1);
}

// ---- The host's side.

// A copy of the descriptor above 0..2 (close-on-exec) when it is one of those, which
// the program's own standard descriptors replace.
int aboveStandard(int fd, bool closeOriginal)
{
    if (fd < 0 || fd > 2)
        return fd;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (closeOriginal)
        ::close(fd);
    return copy;
}

std::vector<std::string> programPaths(const std::string& program)
{
    std::vector<std::string> paths;
    if (program.empty())
        return paths;
    if (program.find('/') != std::string::npos) {
        paths.push_back(program);
        return paths;
    }
    const char* variable = std::getenv("PATH");
    const std::string search = variable != nullptr ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= search.size()) {
        std::size_t end = search.find(':', start);
        if (end == std::string::npos)
            end = search.size();
        const std::string folder = search.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries name the host's working folder: never looked in.
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string path = folder + "/" + program;
        if (::access(path.c_str(), X_OK) == 0)
            paths.push_back(path);
    }
    return paths;
}

// Reads the start's reports until both children are done with the socket.
bool readReports(int socket, int* processHandle)
{
    bool forked = false;
    bool execFailed = false;
    int handle = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartPatienceMs);
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{socket, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break; // the program has not got to its exec yet: it is on its way
        char data[1 + sizeof(int)] = {};
        iovec part{data, sizeof data};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS && handle < 0)
                std::memcpy(&handle, CMSG_DATA(header), sizeof handle);
        }
        if (data[0] == kHandleFollows || data[0] == kNoHandle)
            forked = true;
        else if (data[0] == kExecFailed)
            execFailed = true;
    }
    const bool running = forked && !execFailed;
    if (running && processHandle != nullptr) {
        *processHandle = handle;
    } else if (handle >= 0) {
        ::close(handle);
    }
    return running;
}

} // namespace

std::vector<std::string> cleanedEnvironment(char** environment)
{
    std::vector<std::string> cleaned;
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LD_", 3) != 0)
            cleaned.emplace_back(*entry);
    }
    return cleaned;
}

bool startDetached(const DetachedProgram& request, int* processHandle)
{
    if (processHandle != nullptr)
        *processHandle = -1;
    const std::vector<std::string> paths = programPaths(request.program);
    if (paths.empty())
        return false;
    std::vector<std::string> arguments{request.program};
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    std::vector<std::string> environment = cleanedEnvironment(environ);

    Prepared prepared;
    for (const std::string& path : paths)
        prepared.paths.push_back(path.c_str());
    for (std::string& argument : arguments)
        prepared.arguments.push_back(&argument[0]);
    prepared.arguments.push_back(nullptr);
    for (std::string& entry : environment)
        prepared.environment.push_back(&entry[0]);
    prepared.environment.push_back(nullptr);
    prepared.keepStandardError = request.keepStandardError;

    int report[2] = {-1, -1};
    prepared.nullDevice = aboveStandard(::open("/dev/null", O_RDWR | O_CLOEXEC), true);
    const int inputCopy
        = request.standardInput >= 0 && request.standardInput <= 2 ? aboveStandard(request.standardInput, false) : -1;
    prepared.input = request.standardInput < 0 ? prepared.nullDevice
        : inputCopy >= 0                       ? inputCopy
                                               : request.standardInput;
    bool ready = prepared.nullDevice >= 0 && prepared.input >= 0
        && ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, report) == 0;
    if (ready) {
        report[0] = aboveStandard(report[0], true);
        report[1] = aboveStandard(report[1], true);
        ready = report[0] >= 0 && report[1] >= 0;
    }
    prepared.report = report[1];

    bool running = false;
    if (ready) {
        const pid_t intermediate = forkWithoutHandlers();
        if (intermediate == 0)
            runIntermediate(prepared);
        if (intermediate > 0) {
            ::close(report[1]);
            report[1] = -1;
            // The intermediate only forks and reports: it is gone at once. A host
            // that reaps every child may have taken it already (ECHILD): fine.
            int status = 0;
            while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) { }
            running = readReports(report[0], processHandle);
        }
    }
    for (int fd : {report[0], report[1], prepared.nullDevice, inputCopy})
        if (fd >= 0)
            ::close(fd);
    return running;
}

bool waitForEnd(int processHandle, int milliseconds)
{
    if (processHandle < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{processHandle, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (polled > 0)
            return true;
        if (polled == 0 || errno != EINTR)
            return false;
    }
}

void signalProcess(int processHandle, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (processHandle >= 0)
        ::syscall(SYS_pidfd_send_signal, processHandle, signal, nullptr, 0);
#else
    (void)processHandle;
    (void)signal;
#endif
}

} // namespace platform
} // namespace rotanova
