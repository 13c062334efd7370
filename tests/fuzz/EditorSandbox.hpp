#pragma once
// A throw-away home for the editor under a fuzz target: HOME, the configuration,
// Documents, runtime and temporary folders all point into one fresh folder, and PATH
// holds only a stand-in "xdg-open" that records the address it was given instead of
// opening it.
// The stand-in runs on its own, beside the target: it writes each address under a
// hidden name and then renames it, so a check never reads an address half written.
// After each input the target checks that nothing was written outside the places the
// editor may write to, and empties the clip folders again.

#include "FuzzCheck.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rotanova::fuzz {

class EditorSandbox {
public:
    EditorSandbox()
    {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "rotanova-fuzz-XXXXXX").string();
        check(::mkdtemp(&pattern[0]) != nullptr, "a sandbox folder");
        root = pattern;
        home = root / "home";
        temporary = root / "tmp";
        links = root / "links";
        runtime = root / "run";
        for (const fs::path& folder : {home, temporary, links, runtime, root / "bin"})
            fs::create_directories(folder);
        fs::permissions(runtime, fs::perms::owner_all);
        const fs::path opener = root / "bin" / "xdg-open";
        const std::string folder = "'" + links.string() + "'";
        std::ofstream(opener) << "#!/bin/sh\n"
                              << "printf '%s' \"$1\" > " << folder << "/.link-$$\n"
                              << "exec /bin/mv -f " << folder << "/.link-$$ " << folder << "/link-$$\n";
        fs::permissions(opener, fs::perms::owner_all);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
        setenv("TMPDIR", temporary.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("PATH", (root / "bin").c_str(), 1);
    }

    ~EditorSandbox()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    EditorSandbox(const EditorSandbox&) = delete;
    EditorSandbox& operator=(const EditorSandbox&) = delete;

    std::filesystem::path dragFolder() const { return runtime / "Rotanova Drag"; }
    std::filesystem::path clipsFolder() const { return home / "Documents" / "Rotanova Clips"; }
    std::filesystem::path settingsFolder() const { return home / ".config" / "Halvorn Sound" / "Rotanova"; }

    // Every file in the sandbox is a clip directly in one of the two clip folders, the
    // storage file, or a recorded link.
    void checkWrittenPlaces() const
    {
        namespace fs = std::filesystem;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const fs::path path = it->path();
            check(!it->is_symlink(), "the editor makes no links");
            if (it->is_directory())
                continue;
            const fs::path folder = path.parent_path();
            const bool allowed = folder == dragFolder() || folder == clipsFolder() || folder == links
                || folder == root / "bin" || path == settingsFolder() / "window-storage.txt";
            if (!allowed)
                std::fprintf(stderr, "written outside the allowed places: %s\n", path.c_str());
            check(allowed, "files only in the clip folders and the storage file");
        }
    }

    void emptyClipFolders() const
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const fs::path& folder : {dragFolder(), clipsFolder()})
            if (fs::is_directory(folder, ignored))
                for (const auto& entry : fs::directory_iterator(folder))
                    fs::remove_all(entry.path(), ignored);
    }

    // Addresses the stand-in xdg-open was asked to open and has finished recording.
    std::vector<std::string> openedLinks() const
    {
        std::vector<std::string> opened;
        for (const auto& entry : std::filesystem::directory_iterator(links)) {
            if (entry.path().filename().string().compare(0, 5, "link-") != 0)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            opened.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return opened;
    }

    std::filesystem::path root, home, temporary, links, runtime;
};

} // namespace rotanova::fuzz
