/*
 * Builds a folder tree, points the environment into it, and undoes both on destruction; free
 * functions read, write and list files for the tests. Every change of a variable goes through
 * remember first, so the destructor can bring back the values from before. When several of these
 * folders are alive, they must end in the reverse order of their making, or an older environment
 * is put back too early.
 */
#include "TemporaryFolder.hpp"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace rotanova {
namespace testing {

namespace {

// Deletes contents before the folder, since rmdir takes only empty ones. lstat does not follow
// symbolic links, so a link to a folder is unlinked and its target stays untouched.
void removeTree(const std::string& path)
{
    if (DIR* folder = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat info;
            if (::lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                removeTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(folder);
    }
    ::rmdir(path.c_str());
}

} // namespace

TemporaryFolder::TemporaryFolder()
{
    // Read before TMPDIR is redirected below: a second folder made while this one lives lies
    // inside this one's tmp. A relative or unset TMPDIR gives way to /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/rotanova-ui-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (::mkdtemp(&pattern[0]) == nullptr)
        throw std::runtime_error("no temporary folder");
    path_ = pattern;
    ::mkdir((path_ + "/home").c_str(), 0755);
    ::mkdir((path_ + "/config").c_str(), 0755);
    ::mkdir((path_ + "/documents").c_str(), 0755);
    ::mkdir((path_ + "/tmp").c_str(), 0755);
    ::mkdir((path_ + "/run").c_str(), 0700);
    setEnvironment("HOME", path_ + "/home");
    setEnvironment("XDG_CONFIG_HOME", path_ + "/config");
    setEnvironment("XDG_DOCUMENTS_DIR", path_ + "/documents");
    setEnvironment("TMPDIR", path_ + "/tmp");
    setEnvironment("XDG_RUNTIME_DIR", path_ + "/run");
}

TemporaryFolder::~TemporaryFolder()
{
    for (const auto& entry : saved_) {
        if (entry.second.first)
            ::setenv(entry.first.c_str(), entry.second.second.c_str(), 1);
        else
            ::unsetenv(entry.first.c_str());
    }
    removeTree(path_);
}

// Keeps only the first value seen: setting HOME twice must still restore the one from before the
// test, not the first replacement.
void TemporaryFolder::remember(const char* name)
{
    if (saved_.count(name) != 0)
        return;
    const char* value = std::getenv(name);
    // The flag tells an unset variable from one set to empty, so the destructor knows whether to
    // set or unset it.
    saved_[name] = {value != nullptr, value != nullptr ? value : ""};
}

void TemporaryFolder::setEnvironment(const char* name, const std::string& value)
{
    remember(name);
    ::setenv(name, value.c_str(), 1);
}

void TemporaryFolder::unsetEnvironment(const char* name)
{
    remember(name);
    ::unsetenv(name);
}

// A missing file reads as empty, the same as an empty one; fileExists tells them apart.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// stat follows links, so a link whose target is gone counts as missing.
bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Joins the names with "|", as in "a.mid|b.mid"; folders are listed too, and a missing folder
// gives an empty string like an empty one.
std::string listFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : "|") + name;
    return list;
}

} // namespace testing
} // namespace rotanova
