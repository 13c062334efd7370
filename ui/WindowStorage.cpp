/*
 * Converts the preferences file to a map and back. A store loads and parses the file, changes one
 * entry in memory, then formats the whole map and hands it to replaceFile. Parsing and formatting
 * must agree on the line format, and the checks in storeWindowEntry keep entries within it.
 */
#include "WindowStorage.hpp"

#include "platform/Platform.hpp"

#include <string_view>

namespace rotanova {

WindowStorage parseWindowStorage(const std::string& bytes)
{
    WindowStorage storage;
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = bytes.find('\n', position);
        // A last line without a line feed still counts as an entry.
        if (end == std::string::npos)
            end = bytes.size();
        // The tab is looked for within the line only: searching on to the end of the
        // file for every line made a large file take quadratic time.
        const std::string_view line(bytes.data() + position, end - position);
        // Only the first tab separates, so a value may hold tabs: "a<TAB>b<TAB>c" gives key "a"
        // and value "b<TAB>c". A line without a tab is dropped, and of duplicate keys the last
        // wins.
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos)
            storage[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
        position = end + 1;
    }
    return storage;
}

std::string formatWindowStorage(const WindowStorage& storage)
{
    std::string bytes;
    for (const auto& entry : storage) {
        bytes += entry.first;
        bytes += '\t';
        bytes += entry.second;
        bytes += '\n';
    }
    return bytes;
}

WindowStorage loadWindowStorage(const std::string& folder)
{
    if (folder.empty())
        return WindowStorage();
    return parseWindowStorage(platform::readWholeFile(platform::joinPath(folder, kWindowStorageFileName)));
}

bool storeWindowEntry(const std::string& folder, const std::string& key, const std::string& value)
{
    if (folder.empty() || key.empty() || key.find_first_of("\t\n") != std::string::npos
        || value.find_first_of("\r\n") != std::string::npos)
        return false;
    WindowStorage storage = loadWindowStorage(folder);
    if (value.empty())
        storage.erase(key);
    else
        storage[key] = value;
    // Removing a key that was not there still rewrites the file.
    return platform::replaceFile(platform::joinPath(folder, kWindowStorageFileName), formatWindowStorage(storage));
}

} // namespace rotanova
