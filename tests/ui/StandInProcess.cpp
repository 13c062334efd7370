/*
 * Polls the file system and /proc for what a separately started program has done, and looks at
 * this process's own threads and children. The waits look every 10 ms and give up after
 * kStandInPatienceMs. They lean on readFile giving an empty string for a file that cannot be
 * opened.
 */
#include "StandInProcess.hpp"

#include "TemporaryFolder.hpp"

#include <cerrno>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotanova {
namespace testing {

std::string waitForWholeFile(const std::string& path)
{
    for (int waited = 0; waited < kStandInPatienceMs; waited += 10) {
        if (fileExists(path))
            return readFile(path);
        ::usleep(10000);
    }
    return std::string();
}

std::string reportLine(const std::string& report, const std::string& name)
{
    const std::string key = name + ":";
    // The key must begin a line, so "pid" does not match inside "ppid: 7"; the first line has no
    // newline before it and is compared separately.
    std::size_t start = report.compare(0, key.size(), key) == 0 ? 0 : report.find("\n" + key);
    if (start == std::string::npos)
        return "(no line " + name + ")";
    // A match further down points at the newline, which is not part of the key.
    if (start != 0)
        ++start;
    start += key.size();
    if (start < report.size() && report[start] == ' ')
        ++start;
    // On a last line without a newline, find gives npos and the oversized length makes substr run
    // to the end.
    return report.substr(start, report.find('\n', start) - start);
}

bool waitUntilEnded(int pid)
{
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    for (int waited = 0; waited < kStandInPatienceMs; waited += 10) {
        const std::string stat = readFile(statPath);
        // "pid (name) state ...": gone, a zombie, or dead.
        const std::size_t close = stat.rfind(')');
        // The name may itself hold blanks or brackets, so the last ')' counts: in "5 (a) b) Z" the
        // state stands two characters after it.
        if (stat.empty() || close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z'
            || stat[close + 2] == 'X')
            return true;
        ::usleep(10000);
    }
    return false;
}

int threadCount()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(tasks);
    }
    return count;
}

bool hasChildProcesses()
{
    // Looks without reaping: a zombie child counts too.
    siginfo_t info{};
    // With WNOHANG the call returns 0 even if no child has changed state; without children it
    // fails.
    return ::waitid(P_ALL, 0, &info, WEXITED | WSTOPPED | WCONTINUED | WNOHANG | WNOWAIT) == 0;
}

} // namespace testing
} // namespace rotanova
