#pragma once
// Linux only: starting a program that must not be tied to the host. The program is
// started through a short-lived intermediate process (a double fork), so it is never a
// child of the host: nothing in the module waits for it, and a host that reaps every
// child cannot free its process id behind our back. It gets only the descriptors it is
// given (everything else of the host is closed, whatever the C library), an
// environment without the dynamic loader's variables (LD_LIBRARY_PATH, LD_PRELOAD and
// the other LD_ names a host may set for its own bundled libraries), an empty signal
// mask and default signal dispositions.

#include <string>
#include <vector>

namespace rotanova {
namespace platform {

struct DetachedProgram {
    std::string program; // a path, or a name looked up on PATH
    std::vector<std::string> arguments; // after the program's own name
    int standardInput = -1; // becomes descriptor 0; -1 gives /dev/null
    bool keepStandardError = false; // the host's descriptor 2; otherwise /dev/null
};

// The environment given to a started program: `environment` without the loader's names.
std::vector<std::string> cleanedEnvironment(char** environment);

// Starts the program and returns once it runs (or could not be started). True when it
// runs. `processHandle`, when given, receives a descriptor of the started process
// (close-on-exec; the caller closes it) that stays valid, and never names another
// process, after the program ended; -1 where the system has none (Linux before 5.3).
bool startDetached(const DetachedProgram& request, int* processHandle = nullptr);

// Waits up to `milliseconds` for the process of a handle from startDetached to end.
// True when it has ended.
bool waitForEnd(int processHandle, int milliseconds);

// Sends a signal to the process of a handle; nothing happens once it has ended.
void signalProcess(int processHandle, int signal);

} // namespace platform
} // namespace rotanova
