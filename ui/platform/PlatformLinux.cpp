// Linux (and other XDG desktops): folders from the XDG conventions, POSIX files,
// links through xdg-open started on its own, without a shell (DetachedProcess.hpp).
// The drag runs in the web view helper.

#include "Platform.hpp"

#include "DetachedProcess.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace rotanova {
namespace platform {

namespace {

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder() { return environmentValue("HOME"); }

// XDG base folders must be absolute; a relative value is treated as unset.
std::string absoluteOrEmpty(const std::string& path) { return !path.empty() && path[0] == '/' ? path : std::string(); }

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
    struct stat entry { };
    if (::lstat(folder.c_str(), &entry) != 0 || entry.st_uid != ::geteuid())
        return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened { };
    if (::fstat(fd, &opened) != 0 || opened.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Replaces the file through a named temporary file: for file systems without unnamed
// files. A crash while writing leaves that file behind.
bool replaceThroughNamedFile(const std::string& target, const std::string& bytes, mode_t mode)
{
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Gives the unnamed file `fd` a free name beside the target and renames it over the
// target: 1 when done, 0 when it failed, -1 when the file could not be named at all.
int nameAndPutInPlace(int fd, const std::string& target)
{
    static unsigned counter = 0;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary
            = target + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".new";
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (::rename(temporary.c_str(), target.c_str()) == 0)
                return 1;
            ::unlink(temporary.c_str());
            return 0;
        }
        if (errno != EEXIST)
            return -1;
    }
    return 0;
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

std::string privateTemporaryFolder(const std::string& name)
{
    // The runtime folder is the user's alone. The shared temporary folder is not: there
    // the name carries the user's id, and a folder made first by someone else is refused.
    std::vector<std::string> candidates;
    const std::string runtime = absoluteOrEmpty(environmentValue("XDG_RUNTIME_DIR"));
    if (!runtime.empty())
        candidates.push_back(joinPath(runtime, name));
    const std::string temporary = temporaryFolder();
    if (!temporary.empty())
        candidates.push_back(joinPath(temporary, name + "-" + std::to_string(::geteuid())));
    for (const std::string& folder : candidates) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            continue;
        const int fd = openOwnFolder(folder);
        if (fd < 0) {
            std::fprintf(stderr, "Rotanova: not using the folder '%s': it is not the user's own\n", folder.c_str());
            continue;
        }
        // One made by an older version, or by hand, may be open to others.
        struct stat info { };
        if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0)
            ::fchmod(fd, 0700);
        ::close(fd);
        return folder;
    }
    return std::string();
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
    // A link (a settings folder kept elsewhere, settings files under version control)
    // stays a link: the new contents replace the file it leads to.
    std::string target = path;
    struct stat entry { };
    if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            std::fprintf(stderr, "Rotanova: not writing '%s': it is a link that leads to no file\n", path.c_str());
            return false;
        }
        target = resolved;
        std::free(resolved);
    }
    // The file keeps its permissions; a new one is rw-r--r--.
    mode_t mode = 0644;
    struct stat existing { };
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;

    // The new contents go to an unnamed file in the same folder (rename is atomic only
    // within one file system), so a crash or a failed write leaves nothing behind; they
    // reach the disk, and only then get a name, which at once takes the old file's.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return replaceThroughNamedFile(target, bytes, mode); // a file system without unnamed files
    ::fchmod(fd, mode);
    if (!(writeAll(fd, bytes) && ::fsync(fd) == 0)) {
        ::close(fd);
        return false;
    }
    const int named = nameAndPutInPlace(fd, target);
    ::close(fd);
    if (named < 0)
        return replaceThroughNamedFile(target, bytes, mode); // no /proc to name it through
    return named == 1;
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
        const int fd
            = ::openat(folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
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

const char* name() { return "linux"; }

void openLink(const std::string& url)
{
    // An argument vector and no shell: the address is never read as a command. Without
    // a desktop, xdg-open may run the browser in the foreground for as long as it is
    // open, so it runs on its own and nothing here waits for it.
    DetachedProgram opener;
    opener.program = "xdg-open";
    opener.arguments.push_back(url);
    startDetached(opener);
}

bool dragFile(const std::string&) { return false; }

} // namespace platform
} // namespace rotanova
