#pragma once
// What the tests of the Windows editor in our test host share: the editor's log lines
// (what the process writes to its standard error), texts in order, and the check that
// the plug-in plays as rotanova-render does whatever became of its editor.

#include "EventComparison.hpp"
#include "HostedPlugin.hpp"
#include "Playback.hpp"
#include "RenderReference.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <windows.h>

namespace rotanova {
namespace testing {

using namespace rotanova::hosts;

constexpr char kLogLine[] = "Rotanova: the web view could not be created";

inline std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

inline int occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Whether the texts occur in `log` in this order.
inline ::testing::AssertionResult inOrder(const std::string& log, const std::vector<std::string>& texts)
{
    std::size_t from = 0;
    for (const std::string& text : texts) {
        const std::size_t at = log.find(text, from);
        if (at == std::string::npos)
            return ::testing::AssertionFailure() << "'" << text << "' is missing or out of order in:\n" << log;
        from = at + text.size();
    }
    return ::testing::AssertionSuccess();
}

// What the process writes to its standard error (the editor's log lines) while it lives.
class StderrCapture {
public:
    StderrCapture()
    {
        wchar_t folder[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + L"rotanova-stderr-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        std::fflush(stderr);
        saved_ = _dup(2);
        const int file = _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
        _dup2(file, 2);
        _close(file);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        _dup2(saved_, 2);
        _close(saved_);
        DeleteFileW(path_.c_str());
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() const
    {
        std::fflush(stderr);
        std::string bytes;
        if (FILE* file = _wfopen(path_.c_str(), L"rb")) {
            char piece[4096];
            std::size_t count = 0;
            while ((count = std::fread(piece, 1, sizeof piece, file)) > 0)
                bytes.append(piece, count);
            std::fclose(file);
        }
        return bytes;
    }
    int logLines() const { return occurrences(text(), kLogLine); }

private:
    std::wstring path_;
    int saved_ = -1;
};

// The plug-in plays the default document's first bar as rotanova-render does: the
// editor, whatever became of it, changed nothing.
inline void expectDefaultBarAsRendered(HostedPlugin& plugin, const std::string& what)
{
    RenderRequest request;
    request.settings.block = 512;
    Playback playback(plugin, request.settings);
    playback.play(framesOf(request.settings, 1));
    playback.stop();
    std::vector<MidiEventLine> expected;
    std::string error;
    ASSERT_TRUE(renderReference(request, expected, error)) << error;
    ASSERT_FALSE(expected.empty());
    const std::string difference = compareEvents(what, expected, playback.events());
    EXPECT_TRUE(difference.empty()) << difference;
}

} // namespace testing
} // namespace rotanova
