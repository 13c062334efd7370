#pragma once
// What the editor needs from the operating system, and nothing else. Each system
// implements this header in its own file(s) in this folder (PlatformLinux.cpp,
// PlatformWindows.cpp, ...); no other code of the editor knows which system it runs on.
//
// Text and paths are UTF-8 on this interface. A system whose file API wants another
// encoding (UTF-16 on Windows) converts at its own boundary. Paths use the system's
// own separator; build them with joinPath.

#include <string>

namespace rotanova {
namespace platform {

// The system's name for the page ("linux", "windows"): it names the downloads the
// page's version dialog offers.
const char* name();

// The per-user folder of the editor's own files (window storage), created if missing:
// the user's configuration folder, then "Halvorn Sound", then "Rotanova".
// Empty when the system cannot name one.
std::string userSettingsFolder();

// The user's Documents folder (created if missing). Empty when the system cannot name one.
std::string documentsFolder();

// The user's temporary folder. Empty when the system cannot name one.
std::string temporaryFolder();

// A folder named `name` for the user's short-lived files (clips being dragged), created
// if missing, that no other user can read or replace. Linux: in $XDG_RUNTIME_DIR where
// it is set, else "name-<user id>" in the temporary folder; mode 0700. One that exists
// but is not the user's own is refused (and logged). Empty when there is none.
std::string privateTemporaryFolder(const std::string& name);

// folder + separator + name.
std::string joinPath(const std::string& folder, const std::string& name);

// Creates one folder level. Whether it existed already or could not be made is not
// reported: the file operation that follows fails on its own when the folder is missing.
void makeFolder(const std::string& path);

// The whole file, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);

// Replaces the file's contents all at once: the bytes go to a new file beside it,
// which then takes the file's place, so a crash or a full disk leaves either the old
// or the new contents, never a shortened file. True when the new contents are in place.
bool replaceFile(const std::string& path, const std::string& bytes);

// Writes bytes into a file that did not exist before (exclusive create), under the
// first free name of: name, "stem 2.ext", "stem 3.ext" ... "stem 1000.ext" (stem = the
// name before its last ".", ext = the last "." and the rest; a name without "." has
// no ext). Returns the full path written, or empty on failure; a failed or short
// write leaves no file behind.
std::string writeUniqueFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Opens a web address with the user's default handler, without a shell. The caller
// decides which addresses may be opened; this only hands the address over.
void openLink(const std::string& url);

// Starts the system's drag of one file from the pointer press that is under way, and
// returns when it is dropped or cancelled (true), or returns false at once when this
// system's drag must come from the web view's own process (Linux: the web view helper,
// which the caller then asks through WebView::dragFile).
bool dragFile(const std::string& path);

} // namespace platform
} // namespace rotanova
