#pragma once
// A fresh folder for one test, with HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR and
// the documents folder pointed into it, so the editor's files land there; everything
// is put back and removed afterwards.

#include <map>
#include <string>

namespace rotanova {
namespace testing {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string settingsFolder() const { return path_ + "/config/Halvorn Sound/Rotanova"; }
    std::string clipsFolder() const { return path_ + "/documents/Rotanova Clips"; }
    std::string dragFolder() const { return path_ + "/run/Rotanova Drag"; }

    // Sets an environment variable for the rest of the test (put back afterwards).
    void setEnvironment(const char* name, const std::string& value);
    void unsetEnvironment(const char* name);

private:
    void remember(const char* name);

    std::string path_;
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);
// File names in a folder, sorted.
std::string listFolder(const std::string& path);

} // namespace testing
} // namespace rotanova
