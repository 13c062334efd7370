#pragma once
// Following a stand-in program (HelperStandIn.cpp) that the code under test started
// on its own: its report, and whether it is still running.

#include <string>

namespace rotanova {
namespace testing {

// Liveness bound for a stand-in to get somewhere; no test measures time.
constexpr int kStandInPatienceMs = 60000;

// The file once it exists (the stand-in renames it into place when complete), or
// empty after the bound.
std::string waitForWholeFile(const std::string& path);

// The value of a "name: value" line of a report.
std::string reportLine(const std::string& report, const std::string& name);

// True once the process has ended (gone, or a zombie no one has reaped yet); false
// when it still runs after the bound.
bool waitUntilEnded(int pid);

// Threads of this process, and whether it has any child process (a zombie included).
int threadCount();
bool hasChildProcesses();

} // namespace testing
} // namespace rotanova
