/*
 * Gives the Windows tests temporary folders, file and folder checks, and environment changes that
 * undo themselves. Cleanup hangs on scope: each class does its work in the constructor and
 * reverses it in the destructor, so a test that returns early through a failed ASSERT still cleans
 * up. The free functions report failure in their return value (an empty list, false or a marker
 * text) and don't stop the test.
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed with everything in
// it when the test ends.

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace rotanova {
namespace testing {

class ScratchFolder {
public:
    ScratchFolder()
    {
        // GetTempPathW ends its result with a backslash, so the folder name below is appended
        // without a separator.
        wchar_t temporary[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temporary);
        static int counter = 0;
        // The process ID separates test programs running at once, the counter the folders within
        // one: the second folder of process 1234 ends in "rotanova-test-1234-2".
        path = std::wstring(temporary) + L"rotanova-test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(++counter);
        // Windows reuses process IDs, so a run that was killed may have left this very name
        // behind. When nothing is there, the search and the removal both fail without effect.
        removeTree(path);
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() { removeTree(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring path;

    // Works depth first, because RemoveDirectoryW takes only empty folders.
    static void removeTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                // Following these would recurse into the folder itself or climb to its parent.
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring child = folder + L"\\" + name;
                if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                    removeTree(child);
                else
                    DeleteFileW(child.c_str());
            } while (FindNextFileW(search, &entry));
            // An open search handle keeps the folder in use, so it is closed before the removal.
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
};

// The names in a folder, without "." and "..", sorted.
inline std::vector<std::wstring> folderEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

inline bool isFolder(const std::wstring& path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so a missing path would
    // pass for a folder without the first check.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The whole file through the wide API, or "<missing>".
inline std::string fileBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Covers every failed open, not just an absent file: a folder, or a file that another handle
    // holds open for writing, gives the same text.
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char piece[4096];
    DWORD count = 0;
    // A successful read of 0 bytes marks the end. An empty file therefore gives "", distinct from
    // "<missing>".
    while (ReadFile(file, piece, sizeof piece, &count, nullptr) && count > 0)
        bytes.append(piece, count);
    CloseHandle(file);
    return bytes;
}

// Sets (or, with nullptr, removes) an environment variable for the test's lifetime.
class EnvironmentOverride {
public:
    EnvironmentOverride(const wchar_t* name, const wchar_t* value)
        : name(name)
    {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        // On success the length leaves out the terminating null; 0 means nothing was read, and a
        // buffer that is too small gives the size needed instead.
        hadValue = length > 0 && length < 32768;
        if (hadValue)
            oldValue.assign(old, length);
        SetEnvironmentVariableW(name, value);
    }
    ~EnvironmentOverride() { SetEnvironmentVariableW(name, hadValue ? oldValue.c_str() : nullptr); }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Only the pointer is kept, and the destructor uses it again, so the text must outlive this
    // object. String literals do.
    const wchar_t* name;
    bool hadValue = false;
    std::wstring oldValue;
};

} // namespace testing
} // namespace rotanova
