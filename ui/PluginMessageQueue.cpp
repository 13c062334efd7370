/*
 * Holds texts per window in one shared multimap; push adds one and take empties a window's share,
 * both under the same lock.
 */
#include "PluginMessageQueue.hpp"

#include <utility>

namespace rotanova {

PluginMessageQueue& PluginMessageQueue::instance()
{
    static PluginMessageQueue queue;
    return queue;
}

void PluginMessageQueue::push(std::uintptr_t window, std::string text)
{
    std::lock_guard<std::mutex> hold(lock_);
    // A multimap inserts after the existing entries of an equal key.
    entries_.emplace(window, std::move(text));
}

std::vector<std::string> PluginMessageQueue::take(std::uintptr_t window)
{
    std::vector<std::string> texts;
    std::lock_guard<std::mutex> hold(lock_);
    const auto range = entries_.equal_range(window);
    for (auto entry = range.first; entry != range.second; ++entry)
        texts.push_back(std::move(entry->second));
    // Must stay under the same lock as the loop: a text pushed in between would fall inside this
    // range and be erased unread.
    entries_.erase(range.first, range.second);
    return texts;
}

} // namespace rotanova
