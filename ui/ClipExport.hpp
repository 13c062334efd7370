#pragma once
// Exported MIDI clips: the bytes the page built, written under a free name either into
// "Rotanova Drag", a temporary folder of the user's alone (to be dragged onto a track),
// or into "Rotanova Clips" under Documents.

#include <cstddef>
#include <string>

namespace rotanova {

constexpr char kDragFolderName[] = "Rotanova Drag";
constexpr char kClipsFolderName[] = "Rotanova Clips";

// Longest name accepted: file systems allow 255 bytes, and a numbered name adds " 1000".
constexpr std::size_t kMaxClipNameBytes = 200;

// True for a name the page may not use: empty or longer than kMaxClipNameBytes, holding
// a path or shell-reserved character (double quote * / : < > ? backslash |) or a control
// character (a NUL would cut the name short at the system's boundary), made of dots
// only, ending in a dot or blank, or a Windows device name (CON, NUL, COM1 ...).
bool clipNameForbidden(const std::string& name);

// Writes into "Rotanova Drag" (platform::privateTemporaryFolder) and returns the
// file's path, or empty on failure.
std::string writeDragClipFile(const std::string& name, const std::string& bytes);

// Writes into "Rotanova Clips" and returns the file's path, or empty on failure.
std::string saveClipFile(const std::string& name, const std::string& bytes);

} // namespace rotanova
