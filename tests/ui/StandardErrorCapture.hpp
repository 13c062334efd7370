#pragma once
// What a piece of code writes to standard error (the editor's log lines), caught by
// pointing descriptor 2 at a file for the time of the call.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace rotanova {
namespace testing {

inline std::string standardErrorOf(const std::function<void()>& call)
{
    char path[] = "/tmp/rotanova-stderr-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0)
        return "(no file to catch standard error)";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(file);
    ::unlink(path);
    return text;
}

} // namespace testing
} // namespace rotanova
