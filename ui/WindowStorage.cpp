#include "WindowStorage.hpp"

#include "platform/Platform.hpp"

namespace rotanova {

WindowStorage parseWindowStorage(const std::string& bytes)
{
    WindowStorage storage;
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = bytes.find('\n', position);
        if (end == std::string::npos)
            end = bytes.size();
        const std::size_t tab = bytes.find('\t', position);
        if (tab < end)
            storage[bytes.substr(position, tab - position)] = bytes.substr(tab + 1, end - tab - 1);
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
    return platform::replaceFile(platform::joinPath(folder, kWindowStorageFileName), formatWindowStorage(storage));
}

} // namespace rotanova
