#pragma once
// Editor windows whose size belongs to the host that embeds them. An LV2 UI in a host's
// window has no framework path to the host: DPF would resize its own window behind the
// host's back, leaving a blank strip or cutting the page off. Such a window registers
// here (by its native handle) with the host's own way to ask for a size, if the host
// offers one; a size request of its page then goes to the host, and the window takes
// whatever size the host gives it. Windows not registered resize through the framework.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace rotanova {

class HostSizeRequests {
public:
    // Asks the host for a size in native pixels; empty when the host cannot be asked.
    using Ask = std::function<void(unsigned width, unsigned height)>;

    static HostSizeRequests& instance();

    void add(std::uintptr_t window, Ask ask);
    void remove(std::uintptr_t window);

    // False when the window's size is not its host's (the caller resizes it itself);
    // else the host was asked, if it can be, and the window waits for its answer.
    bool ask(std::uintptr_t window, unsigned width, unsigned height);

private:
    std::mutex lock_;
    std::map<std::uintptr_t, Ask> windows_;
};

} // namespace rotanova
