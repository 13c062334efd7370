#include "ClipExport.hpp"

#include "platform/Platform.hpp"

namespace rotanova {

namespace {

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
    if (name.empty())
        return true;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    }
    return name.find_first_of("\"*/:<>?\\|") != std::string::npos;
}

std::string writeDragClipFile(const std::string& name, const std::string& bytes)
{
    return writeIntoSubfolder(platform::temporaryFolder(), kDragFolderName, name, bytes);
}

std::string saveClipFile(const std::string& name, const std::string& bytes)
{
    return writeIntoSubfolder(platform::documentsFolder(), kClipsFolderName, name, bytes);
}

} // namespace rotanova
