#pragma once
// The Windows side of Platform.hpp works on wide (UTF-16) paths; these are its wide
// forms, for code that already holds UTF-16 paths. Windows only.

#include <string>

namespace rotanova {
namespace platform {

// folder + "\" + the first free name of name, "stem 2.ext" ... "stem 1000.ext", created
// exclusively (CREATE_NEW). A name that exists, is being used or may not be opened is
// skipped; any other error (no such folder, disk full) fails at once. Returns the full
// path written, or empty on failure; a failed or short write leaves no file behind.
std::wstring writeUniqueFile(const std::wstring& folder, const std::wstring& name, const std::string& bytes);

// The web view's own folder (its browser profile), created if missing: the user's local
// application-data folder (LOCALAPPDATA, else the shell's), then "Halvorn Sound", then
// "Rotanova". A plug-in folder under Program Files is not writable, and the profile
// belongs to the machine, not to roaming settings. Empty when the system cannot name one.
std::wstring webViewDataFolder();

} // namespace platform
} // namespace rotanova
