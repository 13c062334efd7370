#pragma once
// An in-process stand-in for the web view: it records what the editor asks of it and
// lets a test post messages as the page would. Linked instead of the system's web view,
// it provides createWebView.

#include "webview/WebView.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rotanova {

class TestWebView : public WebView {
public:
    explicit TestWebView(const WebViewOptions& options);
    ~TestWebView() override;

    void runScript(const std::string& script) override
    {
        scripts.push_back(script);
        history.push_back(script);
        if (onScript)
            onScript(script);
    }
    void resize(unsigned width, unsigned height) override;
    void poll() override;
    void dragFile(const std::string& path) override
    {
        draggedFiles.push_back(path);
        history.push_back("drag " + path);
    }

    // Queued like a real page's message; the editor receives it on its next poll.
    void postFromPage(const std::string& text) { pending_.push_back(text); }

    // The live view whose parent is `window`, or null.
    static TestWebView* forWindow(std::uintptr_t window);
    // When set, createWebView fails, as a system without a working web engine would.
    static bool failCreation;

    WebViewOptions options;
    std::vector<std::string> scripts;
    std::vector<std::string> draggedFiles;
    std::vector<std::string> history; // scripts, "resize W H" and "drag PATH" in the order they came
    std::function<void(const std::string&)> onScript; // lets a test act as the page the moment a script runs
    unsigned width = 0;
    unsigned height = 0;

private:
    std::vector<std::string> pending_;
};

} // namespace rotanova
