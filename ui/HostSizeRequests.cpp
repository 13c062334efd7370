/*
 * Keeps one shared map from window handle to host callback, guarded by a mutex, so that a page's
 * size request can find its window's host.
 */
#include "HostSizeRequests.hpp"

#include <utility>

namespace rotanova {

HostSizeRequests& HostSizeRequests::instance()
{
    static HostSizeRequests requests;
    return requests;
}

void HostSizeRequests::add(std::uintptr_t window, Ask ask)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Adding a window again replaces its callback.
    windows_[window] = std::move(ask);
}

void HostSizeRequests::remove(std::uintptr_t window)
{
    std::lock_guard<std::mutex> hold(lock_);
    windows_.erase(window);
}

bool HostSizeRequests::ask(std::uintptr_t window, unsigned width, unsigned height)
{
    Ask ask;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto found = windows_.find(window);
        if (found == windows_.end())
            return false;
        // Copied, so the call below stays valid even if remove erases the entry meanwhile.
        ask = found->second;
    }
    // Outside the lock: the host may answer at once, inside this call.
    if (ask)
        ask(width, height);
    return true;
}

} // namespace rotanova
