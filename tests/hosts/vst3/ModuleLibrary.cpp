/*
 * Turns a bundle path into the path of the binary inside it, and loads, queries and unloads that
 * binary through one handle. Each platform has its own open, symbol and close; a null handle means
 * nothing is loaded, so symbol then returns null and close does nothing. Pointers from symbol hold
 * only while the module stays loaded.
 */
#include "ModuleLibrary.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace rotanova::hosts {

std::string vst3ModulePath(const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    // On Linux "/x/Foo.vst3/" loses its last slash, gives the name "Foo" and ends as
    // "/x/Foo.vst3/Contents/x86_64-linux/Foo.so". With the slash kept, the name would be empty.
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\'))
        bundle.pop_back();
    const size_t slash = bundle.find_last_of("/\\");
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
#ifdef _WIN32
    return bundle + "\\Contents\\x86_64-win\\" + name + ".vst3";
#else
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
#endif
}

ModuleLibrary::~ModuleLibrary() { close(); }

#ifdef _WIN32

bool ModuleLibrary::open(const std::string& path, std::string& error)
{
    // The -1 makes the length include the terminating null, which LoadLibraryW needs.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
    handle_ = LoadLibraryW(wide.c_str());
    if (handle_ == nullptr)
        error = "LoadLibraryW failed for " + path + " (error " + std::to_string(GetLastError()) + ")";
    return handle_ != nullptr;
}

void* ModuleLibrary::symbol(const char* name) const
{
    return handle_ != nullptr ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

void ModuleLibrary::close()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

#else

bool ModuleLibrary::open(const std::string& path, std::string& error)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror clears its message when read, so it is called once and kept; a null result must
        // not reach the string.
        const char* reason = dlerror();
        error = "dlopen failed for " + path + ": " + (reason != nullptr ? reason : "unknown reason");
    }
    return handle_ != nullptr;
}

void* ModuleLibrary::symbol(const char* name) const { return handle_ != nullptr ? dlsym(handle_, name) : nullptr; }

void ModuleLibrary::close()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

#endif

} // namespace rotanova::hosts
