#pragma once
// The cases every format's editor runs, opened in a window of the test host's on the
// X server of run-editor-test.sh, through the real web view helper. EditorHostTest.cpp
// instantiates them with each format's factory.

#include "HostedEditor.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace rotanova::hosts {

// The web view helpers started with this trace file in their environment that still run
// (they run on their own, not as the host's children).
int runningHelpers(const std::string& tracePath);

struct EditorFormat {
    const char* name;
    HostedEditorFactory create;
};

inline void PrintTo(const EditorFormat& format, std::ostream* out) { *out << format.name; }

inline std::string editorFormatName(const testing::TestParamInfo<EditorFormat>& info) { return info.param.name; }

class EditorInHost : public testing::TestWithParam<EditorFormat> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Turns the host's event loop (and drains the host's X queue) until `done`, for at
    // most a minute: a bound on a hang, not a measurement.
    bool runUntil(const std::function<bool()>& done);
    bool traceHas(const std::string& text) const;
    std::string trace() const;
    // Makes a new editor of the format, as a host does for each window it opens.
    void recreateEditor();
    // The host's window: the area the editor is given.
    AreaSize hostArea() const;
    // Whether the plug-in's window and the web view inside it both cover the host's area
    // exactly; otherwise `what` says what covers what.
    bool webViewFillsHostArea(std::string& what) const;

    std::string tracePath_;
    void* display_ = nullptr; // the host's X connection
    unsigned long window_ = 0; // the host's window the editor goes into
    std::unique_ptr<HostedEditor> editor_;
};

} // namespace rotanova::hosts
