// How long the editor takes to show its page: the editor opened in our VST3, CLAP and
// LV2 hosts on an X server, through the real web view helper, several times each; for
// every run the time from the editor's creation to each step the helper's trace marks
// on the shared monotonic clock (the helper started, GTK ready, the web view created,
// the page committed by the web process, the page's script done, its first frame drawn,
// its "plugin hello"), and the CPU time the helper and the web engine's processes had used
// by the first frame (cpu-to-paint: what an idle machine would need at least, whatever else
// runs); then, with the editor left open and the host's loop turning, the share of one core
// they use (idle-cpu-percent). Each format opens once with nothing stored (the first opening,
// reported on its own), then RUNS times with the settings the page stored (the medians).
// Prints figures, with the goals beside them; not a test.
//
// Run it with tests/hosts/editor/run-editor-test.sh (a private X server and the trace file).
// Usage: editor_startup_bench [RUNS [FORMAT]]  (FORMAT: VST3, CLAP or LV2; all three when left out)

#include "ClapEditor.hpp"
#include "Lv2Editor.hpp"
#include "Vst3Editor.hpp"
#include "WindowStorage.hpp"
#include "platform/Platform.hpp"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// After the hosts: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace {

using namespace rotanova::hosts;
using rotanova::kWindowStorageFileName;
namespace platform = rotanova::platform;

struct Format {
    const char* name;
    std::unique_ptr<HostedEditor> (*create)(std::string& error);
};

std::unique_ptr<HostedEditor> createVst3Editor(std::string& error)
{
    std::shared_ptr<Vst3Module> module = Vst3Module::open(vst3BundlePath(), error);
    std::unique_ptr<Vst3Plugin> plugin = module != nullptr ? Vst3Plugin::create(module, error) : nullptr;
    return plugin != nullptr ? std::make_unique<Vst3Editor>(std::move(plugin)) : nullptr;
}

std::unique_ptr<HostedEditor> createClapEditor(std::string& error)
{
    std::shared_ptr<ClapModule> module = ClapModule::open(clapModulePath(), error);
    std::unique_ptr<ClapPlugin> plugin = module != nullptr ? ClapPlugin::create(module, error) : nullptr;
    return plugin != nullptr ? std::make_unique<ClapEditor>(std::move(plugin)) : nullptr;
}

std::unique_ptr<HostedEditor> createLv2Editor(std::string& error)
{
    std::unique_ptr<Lv2Plugin> plugin = Lv2Plugin::create(lv2BundlePath(), error);
    return plugin != nullptr ? std::make_unique<Lv2Editor>(std::move(plugin)) : nullptr;
}

// The steps in the order they happen, as the helper names them in its trace.
constexpr const char* kSteps[] = {"helper-started",   "gtk-ready",        "view-created", "page-committed",
                                  "page-script-done", "page-first-paint", "page-hello"};
constexpr size_t kFirstPaintStep = 5;
static_assert(std::string_view(kSteps[kFirstPaintStep]) == "page-first-paint");
constexpr double kGoalMs = 1000.0;
constexpr double kIdleGoalPercent = 1.0;

int64_t nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::map<std::string, int64_t> tracedTimes(const std::string& path)
{
    std::map<std::string, int64_t> times;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, name;
        int64_t at = 0;
        if (words >> word >> name >> at && word == "time" && times.count(name) == 0)
            times[name] = at;
    }
    return times;
}

// CPU time (user and system, milliseconds) of every process below this one: the web view
// helper and the web engine's processes. On a machine busy with other work the wall-clock
// figures stretch; this one does not.
double descendantsCpuMs()
{
    struct Process {
        int parent;
        double ticks;
    };
    std::map<int, Process> processes;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return -1;
    while (dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        int parent = 0;
        double field = 0, utime = 0, stime = 0;
        rest >> state >> parent;
        for (int i = 0; i < 9; ++i)
            rest >> field;
        rest >> utime >> stime;
        // An earlier opening's processes, ended but not yet reaped, are not this one's.
        processes[pid] = {parent, state == "Z" ? 0.0 : utime + stime};
    }
    ::closedir(proc);
    double ticks = 0;
    for (const auto& [pid, process] : processes) {
        for (int up = process.parent; up > 1; up = processes.count(up) ? processes[up].parent : 0) {
            if (up == ::getpid()) {
                ticks += process.ticks;
                break;
            }
        }
    }
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The page's stored settings (window scale, content height, folded sections) are gone.
void forgetWindowStorage()
{
    const std::string folder = platform::userSettingsFolder();
    if (!folder.empty())
        std::remove((folder + "/" + kWindowStorageFileName).c_str());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One opening: milliseconds from the editor's creation to each step (-1 when missing).
std::vector<double> openOnce(Display* display, const Format& format, const std::string& tracePath)
{
    std::vector<double> row(std::size(kSteps) + 2, -1.0);
    std::string error;
    std::unique_ptr<HostedEditor> editor = format.create(error);
    if (editor == nullptr) {
        std::fprintf(stderr, "%s: %s\n", format.name, error.c_str());
        return row;
    }
    editor->plugin().activate(48000.0, 512);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1100, 820, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
    std::ofstream(tracePath, std::ios::trunc).close();

    const int64_t created = nowMicroseconds();
    if (!editor->open(window, error)) {
        std::fprintf(stderr, "%s: %s\n", format.name, error.c_str());
    } else {
        // The host's loop at 60 Hz until the page is drawn (a minute at most).
        const auto turnHostLoop = [&] {
            editor->runHostLoopOnce();
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        };
        for (int turn = 0; turn < 60 * 60; ++turn) {
            turnHostLoop();
            const auto times = tracedTimes(tracePath);
            if (times.count("page-first-paint") != 0 && times.count("page-hello") != 0) {
                for (size_t i = 0; i < std::size(kSteps); ++i)
                    if (times.count(kSteps[i]) != 0)
                        row[i] = (times.at(kSteps[i]) - created) / 1000.0;
                row[std::size(kSteps)] = descendantsCpuMs();
                break;
            }
        }
        // Then the editor left alone: after its start-up has settled (2 s), the share of one
        // core the helper and the web engine use over 5 s.
        const auto turnFor = [&](double seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end)
                turnHostLoop();
        };
        turnFor(2.0);
        const double before = descendantsCpuMs();
        const auto start = std::chrono::steady_clock::now();
        turnFor(5.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        row.back() = (descendantsCpuMs() - before) / (seconds * 1000.0) * 100.0;
    }
    editor->close();
    editor.reset();
    XDestroyWindow(display, window);
    XSync(display, False);
    // The helper and the web engine's processes were ours (see main): gone now, reaped here.
    while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const char* tracePath = std::getenv("ROTANOVA_WEBVIEW_TRACE");
    if (tracePath == nullptr || tracePath[0] == '\0') {
        std::fprintf(stderr, "ROTANOVA_WEBVIEW_TRACE must name the helper's trace file (run-editor-startup.sh does)\n");
        return 2;
    }
    // The editor starts its helper detached (a double fork): without this, the helper and
    // the web engine's processes would belong to no process of ours and their CPU time
    // could not be found.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X server (DISPLAY)\n");
        return 2;
    }

    const Format formats[] = {{"VST3", createVst3Editor}, {"CLAP", createClapEditor}, {"LV2", createLv2Editor}};
    std::printf("Milliseconds from the editor's creation to each step, and the share of one core an idle open "
                "editor uses (median of %d openings after a first one; goals: the page drawn within %.0f ms, idle "
                "under %.0f %%)\n",
                runs, kGoalMs, kIdleGoalPercent);
    std::printf("%-6s", "format");
    for (const char* step : kSteps)
        std::printf(" %17s", step);
    std::printf(" %17s %17s\n", "cpu-to-paint", "idle-cpu-percent");
    for (const Format& format : formats) {
        if (argc > 2 && std::string(argv[2]) != format.name)
            continue;
        // The first opening finds nothing the page stored; the later ones find its settings and
        // content height, as a musician's editor does from its second opening on.
        forgetWindowStorage();
        double firstPainted = -1;
        std::vector<std::vector<double>> columns(std::size(kSteps) + 2);
        for (int run = 0; run <= runs; ++run) {
            const std::vector<double> row = openOnce(display, format, tracePath);
            if (run == 0) {
                firstPainted = row[kFirstPaintStep];
                continue;
            }
            for (size_t i = 0; i < row.size(); ++i)
                if (row[i] >= 0)
                    columns[i].push_back(row[i]);
        }
        std::printf("%-6s", format.name);
        for (size_t i = 0; i + 1 < columns.size(); ++i)
            std::printf(" %17.0f", median(columns[i]));
        std::printf(" %17.1f", median(columns.back()));
        const double painted = median(columns[kFirstPaintStep]);
        const double idle = median(columns.back());
        std::printf("   drawn in %.0f ms (goal %.0f ms): %s; idle %.1f %% (goal under %.0f %%): %s; "
                    "the first opening (nothing stored) drawn in %.0f ms\n",
                    painted, kGoalMs, painted >= 0 && painted <= kGoalMs ? "goal met" : "goal missed", idle,
                    kIdleGoalPercent, idle >= 0 && idle < kIdleGoalPercent ? "goal met" : "goal missed", firstPainted);
    }
    XCloseDisplay(display);
    return 0;
}
