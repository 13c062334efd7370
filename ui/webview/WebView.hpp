#pragma once
// The editor's web view, as the editor window sees it: a page in a child window of
// ours that runs scripts we hand it and posts text messages back. Each system has its
// own implementation; tests use an in-process double.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rotanova {

class WebView {
public:
    virtual ~WebView() = default;

    // Fire and forget: nothing comes back from the page.
    virtual void runScript(const std::string& script) = 0;

    // A script that only tells the page the newest value of one parameter: a web view
    // that cannot hand scripts over as fast as they come may drop it for a later value
    // of the same index (the playhead is reported many times a second).
    virtual void runParameterScript(std::uint32_t index, const std::string& script) { runScript(script); }

    // Covers the parent window again after it changed size (native pixels).
    virtual void resize(unsigned width, unsigned height) = 0;

    // Lets the page's messages that arrived meanwhile through to the message callback.
    // The editor calls it at the start of every idle tick, on the UI thread.
    virtual void poll() = 0;

    // Drags the file from the pointer press the page turned into a drag (used where
    // the system's drag must start in the web view's own process).
    virtual void dragFile(const std::string& path) = 0;
};

struct WebViewOptions {
    std::uintptr_t parentWindow = 0; // native handle of the window the view fills
    unsigned width = 0; // native pixels
    unsigned height = 0;
    double scaleFactor = 1.0; // native pixels per page pixel (the display scale)
    std::vector<std::string> initialScripts; // run at document start, in this order, before the page's own script
    std::string url; // the page to load
    std::function<void(const std::string&)> onMessage; // one posted text (UTF-8), on the UI thread
};

// The system's web view, or null when it cannot be created (the editor then stays
// empty and the plug-in keeps working). Implemented once per system, and by the test double.
std::unique_ptr<WebView> createWebView(const WebViewOptions& options);

} // namespace rotanova
