// The window-storage reader on any file contents, against a plain model of the format
// (lines at line feeds, key before the first tab, the last line of a key wins), and
// the writer's output read back to the same map.

#include "FuzzCheck.hpp"
#include "WindowStorage.hpp"

#include <cstdint>
#include <string>

using rotanova::fuzz::check;

namespace {

rotanova::WindowStorage modelParse(const std::string& bytes)
{
    rotanova::WindowStorage storage;
    std::string line;
    auto take = [&storage](const std::string& l) {
        const std::size_t tab = l.find('\t');
        if (tab != std::string::npos)
            storage[l.substr(0, tab)] = l.substr(tab + 1);
    };
    for (const char c : bytes) {
        if (c == '\n') {
            take(line);
            line.clear();
        } else {
            line += c;
        }
    }
    take(line);
    return storage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const WindowStorage storage = parseWindowStorage(bytes);
    check(storage == modelParse(bytes), "lines, first tab, last line wins");
    for (const auto& entry : storage) {
        check(entry.first.find_first_of("\t\n") == std::string::npos, "keys hold no tab or line feed");
        check(entry.second.find('\n') == std::string::npos, "values hold no line feed");
    }

    const std::string written = formatWindowStorage(storage);
    check(parseWindowStorage(written) == storage, "the written file reads back to the same map");
    check(formatWindowStorage(parseWindowStorage(written)) == written, "writing is a fixed point");
    return 0;
}
