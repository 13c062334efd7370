// Linux (and other XDG desktops): folders from the XDG conventions, POSIX files,
// links through xdg-open started without a shell. The drag runs in the web view helper.

#include "Platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rotanova {
namespace platform {

namespace {

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder()
{
    return environmentValue("HOME");
}

// XDG base folders must be absolute; a relative value is treated as unset.
std::string absoluteOrEmpty(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path : std::string();
}

std::string configFolder()
{
    std::string folder = absoluteOrEmpty(environmentValue("XDG_CONFIG_HOME"));
    if (folder.empty() && !homeFolder().empty())
        folder = joinPath(homeFolder(), ".config");
    return folder;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a double-quoted path that may
// begin with "$HOME/" and may hold backslash escapes.
std::string documentsFromUserDirsFile(const std::string& text)
{
    std::string found;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(position, end - position);
        position = end + 1;

        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line.erase(0, start);
        static const char kKey[] = "XDG_DOCUMENTS_DIR=\"";
        if (line.compare(0, sizeof kKey - 1, kKey) != 0)
            continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = sizeof kKey - 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed)
            continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = homeFolder() + value.substr(5);
        if (!value.empty() && value[0] == '/')
            found = value; // the last valid line wins, as in the shell that sources the file
    }
    // XDG: a documents folder equal to the home folder means "none set".
    if (found == homeFolder() || found == homeFolder() + "/")
        return std::string();
    return found;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The folder, opened, when it is the user's own, else -1. The drag folder lives in
// the shared temporary folder, where another user could have made "Rotanova Drag" (or
// a link of that name) first to catch or redirect our files. In a sticky folder such
// an entry cannot be swapped once checked, and files are then created relative to the
// opened folder.
int openOwnFolder(const std::string& folder)
{
    struct stat entry {};
    if (::lstat(folder.c_str(), &entry) != 0 || entry.st_uid != ::geteuid())
        return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void makeFolder(const std::string& path)
{
    if (!path.empty())
        ::mkdir(path.c_str(), 0755);
}

std::string userSettingsFolder()
{
    const std::string base = configFolder();
    if (base.empty())
        return std::string();
    makeFolder(base);
    const std::string maker = joinPath(base, "Halvorn Sound");
    makeFolder(maker);
    const std::string folder = joinPath(maker, "Rotanova");
    makeFolder(folder);
    return folder;
}

std::string documentsFolder()
{
    std::string folder = absoluteOrEmpty(environmentValue("XDG_DOCUMENTS_DIR"));
    if (folder.empty() && !configFolder().empty())
        folder = documentsFromUserDirsFile(readWholeFile(joinPath(configFolder(), "user-dirs.dirs")));
    if (folder.empty() && !homeFolder().empty())
        folder = joinPath(homeFolder(), "Documents");
    makeFolder(folder);
    return folder;
}

std::string temporaryFolder()
{
    const std::string folder = absoluteOrEmpty(environmentValue("TMPDIR"));
    return folder.empty() ? std::string("/tmp") : folder;
}

std::string readWholeFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool replaceFile(const std::string& path, const std::string& bytes)
{
    // The new contents go to a fresh file in the same folder (rename is atomic only
    // within one file system), reach the disk, and only then take the old file's name.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644);
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string writeUniqueFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);

    const int folderFd = openOwnFolder(folder);
    if (folderFd < 0)
        return std::string();
    std::string written;
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? name : stem + " " + std::to_string(attempt) + extension;
        const int fd = ::openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST || errno == EACCES || errno == EISDIR)
                continue;
            break;
        }
        bool complete = writeAll(fd, bytes);
        complete = ::close(fd) == 0 && complete;
        if (complete)
            written = joinPath(folder, candidate);
        else
            ::unlinkat(folderFd, candidate.c_str(), 0);
        break;
    }
    ::close(folderFd);
    return written;
}

const char* name()
{
    return "linux";
}

void openLink(const std::string& url)
{
    // An argument vector and no shell: the address is never read as a command.
    char program[] = "xdg-open";
    std::string address = url;
    char* arguments[] = {program, &address[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    if (posix_spawnp(&child, program, &actions, nullptr, arguments, environ) == 0) {
        // xdg-open may take a moment to hand over to the browser; reap it off the UI thread.
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    posix_spawn_file_actions_destroy(&actions);
}

bool dragFile(const std::string&)
{
    return false;
}

} // namespace platform
} // namespace rotanova
