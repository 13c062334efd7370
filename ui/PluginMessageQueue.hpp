#pragma once
// The process-wide queue of the pages' "plugin" messages, keyed by the native handle
// of the editor window whose page posted them. Messages are taken in on the web view's
// message callback and handled on that window's next idle tick, so slow work (files,
// the drag loop, resizing) never runs inside the callback. The lock is held only to
// insert or to take one window's messages out, never while a message is handled.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace rotanova {

class PluginMessageQueue {
public:
    static PluginMessageQueue& instance();

    // Appended after the window's earlier messages.
    void push(std::uintptr_t window, std::string text);

    // Removes and returns all of the window's messages in arrival order.
    std::vector<std::string> take(std::uintptr_t window);

private:
    std::mutex lock_;
    std::multimap<std::uintptr_t, std::string> entries_;
};

} // namespace rotanova
