/*
 * Runs the render tool as a separate process and reads back the events it wrote. renderReference()
 * turns a request into one shell command, with output files named for this process and call, waits
 * for the tool to end and parses the result. The tool and folder paths come from the environment
 * at each call, with defaults fixed at build time.
 */
#include "RenderReference.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#define currentProcessId _getpid
#else
#include <unistd.h>
#define currentProcessId getpid
#endif

#ifndef ROTANOVA_RENDER_TOOL
#define ROTANOVA_RENDER_TOOL "rotanova-render"
#endif
#ifndef ROTANOVA_HOSTS_SCRATCH
#define ROTANOVA_HOSTS_SCRATCH "."
#endif
#ifndef ROTANOVA_HOSTS_DOCUMENTS
#define ROTANOVA_HOSTS_DOCUMENTS "documents"
#endif

namespace rotanova::hosts {

namespace {

// A variable set to an empty string counts as not set.
std::string fromEnvironment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// 17 significant digits carry a double through text unchanged, and the classic locale keeps the
// decimal point a dot whatever the global locale is.
std::string number(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << value;
    return out.str();
}

} // namespace

std::string renderToolPath() { return fromEnvironment("ROTANOVA_RENDER", ROTANOVA_RENDER_TOOL); }
std::string scratchDirectory() { return fromEnvironment("ROTANOVA_HOSTS_SCRATCH", ROTANOVA_HOSTS_SCRATCH); }
std::string fixtureDocumentPath(const std::string& name)
{
    return fromEnvironment("ROTANOVA_HOSTS_DOCUMENTS", ROTANOVA_HOSTS_DOCUMENTS) + "/" + name;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool renderReference(const RenderRequest& request, std::vector<MidiEventLine>& events, std::string& error)
{
    // ctest runs several host test programs at once in the same scratch folder:
    // the process id keeps their reference renders apart.
    static std::atomic<int> serial{0};
    const std::string out = scratchDirectory() + "/render-" + std::to_string(currentProcessId()) + "-"
        + std::to_string(serial++) + ".events";
    // Process ids are reused, so an old file of this name may exist. Left in place, it could be
    // read as this render's result if the tool wrote nothing.
    std::remove(out.c_str());

    const PlaybackSettings& s = request.settings;
    std::string command = quoted(renderToolPath());
    if (!request.documentPath.empty())
        command += " --engine " + quoted(request.documentPath);
    command += " --bars " + number(s.bars) + " --tempo " + number(s.tempo) + " --rate " + number(s.sampleRate)
        + " --block " + std::to_string(s.block) + " --seed " + std::to_string(request.seed) + " --start-beat "
        + number(s.startBeat) + " --events " + quoted(out) + " --out " + quoted(out + ".mid");
    // The input file must be complete before the tool starts, so it is written while the command
    // is still being built.
    if (!request.incoming.empty()) {
        if (!writeEventLinesToFile(out + ".in", request.incoming)) {
            error = "cannot write " + out + ".in";
            return false;
        }
        command += " --input " + quoted(out + ".in");
    }
#ifdef _WIN32
    command = "\"" + command + "\""; // cmd.exe strips one pair of outer quotes
#endif
    // Blocks until the tool has ended. On Linux this is a wait status, so exit code 2 appears as
    // 512 in the message.
    const int status = std::system(command.c_str());
    if (status != 0) {
        error = "rotanova-render failed (status " + std::to_string(status) + "): " + command;
        return false;
    }
    // Cleared only after the tool succeeded: the earlier failures leave the caller's list as it
    // was.
    events.clear();
    return readEventLinesFromFile(out, events, error);
}

} // namespace rotanova::hosts
