#pragma once
// The only part of the VST3 host that knows the operating system: finding the
// module inside a bundle and loading it (dlopen on Linux, LoadLibraryW on Windows).

#include <string>

namespace rotanova::hosts {

// "<bundle>/Contents/x86_64-linux/<name>.so" or, on Windows,
// "<bundle>/Contents/x86_64-win/<name>.vst3", where <name> is the bundle's
// folder name without ".vst3".
std::string vst3ModulePath(const std::string& bundlePath);

class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool open(const std::string& path, std::string& error);
    void* symbol(const char* name) const;
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

} // namespace rotanova::hosts
