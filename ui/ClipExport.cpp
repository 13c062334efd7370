#include "ClipExport.hpp"

#include "platform/Platform.hpp"

#include <cctype>

namespace rotanova {

namespace {

// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with or without an
// extension or blanks before it: Windows opens the device instead of a file.
bool isWindowsDeviceName(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1'
        && stem[3] <= '9';
}

std::string writeIntoSubfolder(const std::string& base, const char* folderName, const std::string& name,
                               const std::string& bytes)
{
    if (base.empty() || clipNameForbidden(name))
        return std::string();
    const std::string folder = platform::joinPath(base, folderName);
    platform::makeFolder(folder);
    return platform::writeUniqueFile(folder, name, bytes);
}

} // namespace

bool clipNameForbidden(const std::string& name)
{
    if (name.empty() || name.size() > kMaxClipNameBytes)
        return true;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    if (name.find_first_of("\"*/:<>?\\|") != std::string::npos)
        return true;
    // Names a file system reads as something else: "." and ".." (and any name of dots
    // only), and a trailing dot or blank, which Windows drops ("clip." is "clip").
    if (name.find_first_not_of('.') == std::string::npos || name.back() == '.' || name.back() == ' ')
        return true;
    return isWindowsDeviceName(name);
}

std::string writeDragClipFile(const std::string& name, const std::string& bytes)
{
    if (clipNameForbidden(name))
        return std::string();
    const std::string folder = platform::privateTemporaryFolder(kDragFolderName);
    return folder.empty() ? std::string() : platform::writeUniqueFile(folder, name, bytes);
}

std::string saveClipFile(const std::string& name, const std::string& bytes)
{
    return writeIntoSubfolder(platform::documentsFolder(), kClipsFolderName, name, bytes);
}

} // namespace rotanova
