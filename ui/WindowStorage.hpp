#pragma once
// The page's small per-user preferences: a key/value map kept in "window-storage.txt"
// in the user's settings folder, one "key<TAB>value<LF>" line per entry in key order.
// It is read afresh for every message and never held between messages, so editors of
// different projects and hosts share it through the file.

#include <map>
#include <string>

namespace rotanova {

// Ordered by plain byte comparison.
using WindowStorage = std::map<std::string, std::string>;

constexpr char kWindowStorageFileName[] = "window-storage.txt";

WindowStorage parseWindowStorage(const std::string& bytes);
std::string formatWindowStorage(const WindowStorage& storage);

// The map from the file in `folder`; empty when there is no readable file.
WindowStorage loadWindowStorage(const std::string& folder);

// Sets the key (removes it when the value is empty) and rewrites the file whole.
// Refuses, and changes nothing, when the key is empty or holds a tab or line feed, or
// when the value holds a line feed or carriage return (either would split the entry
// into forged lines on the next read). Returns whether the file now holds the change.
bool storeWindowEntry(const std::string& folder, const std::string& key, const std::string& value);

} // namespace rotanova
