// Windows: folders from the environment and the shell, files through the wide-character
// API, links through the shell, drags through OLE.

#include "Platform.hpp"
#include "PlatformWindows.hpp"

#include "DragSource.hpp"
#include "FileData.hpp"
#include "WideText.hpp"

#include <cstdio>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

namespace rotanova {
namespace platform {

namespace {

// The value of an environment variable, read from the process environment block (so
// it also sees values set with SetEnvironmentVariableW); empty when unset.
std::wstring environmentValue(const wchar_t* name)
{
    // Asked without a buffer, the call returns the size with the terminating null, or 0 when the
    // variable is unset. For "C:\Temp" that is 8; the second call then returns 7, the length
    // without the null, and the string is cut to it.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    while (size != 0) {
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, &value[0], size);
        // A success returns less than the buffer's size. A value too long for the buffer returns
        // the size now needed, null included, and the loop tries again with that. A variable
        // removed between the calls gives 0 and so an empty string.
        if (length < size) {
            value.resize(length);
            return value;
        }
        size = length; // it grew in between
    }
    return std::wstring();
}

std::wstring joinWide(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/')
        return folder + name;
    return folder + L"\\" + name;
}

void makeWideFolder(const std::wstring& path)
{
    // Makes one level only, so callers create the parents first. The result is dropped: an
    // existing folder and a real failure look the same here.
    if (!path.empty())
        CreateDirectoryW(path.c_str(), nullptr);
}

// True when the attempt failed only because this name is taken: try the next one.
bool nameIsTaken(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_EXISTS
        || error == ERROR_ALREADY_EXISTS;
}

// Writes all bytes with one call; a failed or short write removes the file.
bool writeAndClose(HANDLE file, const std::wstring& path, const std::string& bytes)
{
    // WriteFile takes a 32-bit count, so the cast would cut a larger size; such bytes are refused
    // here and the file is removed.
    bool written = bytes.size() <= MAXDWORD;
    if (written) {
        DWORD count = 0;
        written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) != 0
            && count == bytes.size();
    }
    // Closed before the delete: the handle was opened without sharing, and DeleteFileW would fail
    // while it is open.
    const bool closed = CloseHandle(file) != 0;
    if (!written || !closed) {
        DeleteFileW(path.c_str());
        return false;
    }
    return true;
}

} // namespace

std::wstring writeUniqueFile(const std::wstring& folder, const std::wstring& name, const std::string& bytes)
{
    if (name.empty())
        return std::wstring();
    // The number goes before the last dot: "take.1.wav" is followed by "take.1 2.wav", and a name
    // without a dot gets it at the end.
    const std::size_t dot = name.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);

    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::wstring candidate = attempt == 1
            ? joinWide(folder, name)
            : joinWide(folder, stem + L" " + std::to_wstring(attempt) + extension);
        // CREATE_NEW checks and creates in one step, so two writers cannot both take the same
        // name.
        HANDLE file
            = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (nameIsTaken(GetLastError()))
                continue;
            return std::wstring();
        }
        return writeAndClose(file, candidate, bytes) ? candidate : std::wstring();
    }
    return std::wstring();
}

std::string userSettingsFolder()
{
    std::wstring base = environmentValue(L"APPDATA");
    if (base.empty())
        base = L"C:";
    const std::wstring maker = joinWide(base, L"Halvorn Sound");
    makeWideFolder(maker);
    const std::wstring folder = joinWide(maker, L"Rotanova");
    makeWideFolder(folder);
    return utf8FromWide(folder);
}

std::wstring webViewDataFolder()
{
    std::wstring base = environmentValue(L"LOCALAPPDATA");
    if (base.empty()) {
        wchar_t path[MAX_PATH] = {};
        if (FAILED(
                SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
            return std::wstring();
        base = path;
    }
    const std::wstring maker = joinWide(base, L"Halvorn Sound");
    makeWideFolder(maker);
    const std::wstring folder = joinWide(maker, L"Rotanova");
    makeWideFolder(folder);
    // makeWideFolder reports nothing, so the folder is looked up before its path is handed out.
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        return std::wstring();
    return folder;
}

std::string documentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::string();
    return utf8FromWide(path);
}

std::string temporaryFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, path);
    // On success the length excludes the null. A result above the buffer size passed in is the
    // size needed, and the buffer then holds no path to use.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    // "C:\Temp\" loses its last backslash below, but "C:\", at 3 characters, keeps it, because
    // "C:" alone would mean the drive's current folder.
    std::wstring folder(path, length);
    // The system's form ends in a backslash; joinPath adds its own.
    if (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return utf8FromWide(folder);
}

std::string privateTemporaryFolder(const std::string& name)
{
    // The temporary folder Windows names is the user's own already.
    const std::string base = temporaryFolder();
    // Without this, joinPath would return the bare name, a folder relative to the working
    // directory.
    if (base.empty())
        return std::string();
    const std::string folder = joinPath(base, name);
    makeFolder(folder);
    return folder;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    // Looking at the last byte is enough in UTF-8: the bytes of a multi-byte character are all
    // 0x80 or above, so none can pass for a separator.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

void makeFolder(const std::string& path) { makeWideFolder(wideFromUtf8(path)); }

std::string readWholeFile(const std::string& path)
{
    const std::wstring widePath = wideFromUtf8(path);
    if (widePath.empty())
        return std::string();
    FILE* file = _wfopen(widePath.c_str(), L"rb");
    if (file == nullptr)
        return std::string();
    std::string bytes;
    char piece[4096];
    std::size_t count = 0;
    while ((count = std::fread(piece, 1, sizeof piece, file)) > 0)
        bytes.append(piece, count);
    std::fclose(file);
    return bytes;
}

bool replaceFile(const std::string& path, const std::string& bytes)
{
    const std::wstring target = wideFromUtf8(path);
    if (target.empty())
        return false;
    // A name of this process's own beside the file, so two processes never share it.
    const std::wstring fresh = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    // CREATE_ALWAYS takes over a file left behind by an earlier process that had the same id.
    HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD count = 0;
    // The bytes are flushed to disk before the rename below; otherwise a crash could leave the
    // target's name on contents that were not yet written.
    const bool written = bytes.size() <= MAXDWORD
        && WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) != 0
        && count == bytes.size() && FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    // The handle allows no sharing, so it has to be closed before the move. Until the move
    // succeeds, the target keeps its old contents.
    if (!written || !closed
        || !MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}

std::string writeUniqueFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::wstring wideName = wideFromUtf8(name);
    if (wideName.empty())
        return std::string();
    return utf8FromWide(writeUniqueFile(wideFromUtf8(folder), wideName, bytes));
}

const char* name() { return "windows"; }

void openLink(const std::string& url)
{
    // The shell opens more than web pages (programs, documents): hand it only the
    // maker's own addresses, whatever the caller passed.
    static const std::string makerSite = ROTANOVA_MAKER_SITE;
    if (url.size() < makerSite.size() || url.compare(0, makerSite.size(), makerSite) != 0)
        return;
    const std::wstring address = wideFromUtf8(url);
    if (address.empty())
        return;
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// True means that the drag was dealt with here, not that anything was dropped: a bad path, a
// failed OLE start and a cancelled drag return it too.
bool dragFile(const std::string& path)
{
    const std::wstring widePath = wideFromUtf8(path);
    if (widePath.empty())
        return true;
    // Already initialised on this thread is fine; it is never uninitialised here.
    const HRESULT ole = OleInitialize(nullptr);
    if (FAILED(ole) && ole != RPC_E_CHANGED_MODE)
        return true;
    auto* source = new DragSource();
    auto* data = new FileData(widePath);
    DWORD effect = DROPEFFECT_NONE;
    // Blocks until the user drops or cancels. Only a copy is offered, so the target is not invited
    // to move the file away, and the resulting effect is not looked at.
    DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    // Released, not deleted: a drop target may still hold its own reference to the data.
    data->Release();
    source->Release();
    return true;
}

} // namespace platform
} // namespace rotanova
