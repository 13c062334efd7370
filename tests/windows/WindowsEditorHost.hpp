#pragma once
// The VST3 editor as a Windows host opens it: the module loaded from its bundle, one
// instance activated, and its editor view attached to a window of the host's, with the
// host's frame, which grants every size the view asks for and tells the view its new size
// through on_size before it returns. The host's message loop is turned by hand: the
// editor's idle timer and the web view's completions come through it.

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>
// The Windows headers define `interface` as `struct` for COM; the VST3 host objects
// have methods of that name. Include this header after every Windows header.
#undef interface

#include "Vst3EditorFrame.hpp"
#include "Vst3Plugin.hpp"

namespace rotanova::hosts {

class WindowsEditorHost {
public:
    // Loads the module and activates an instance at 48 kHz, blocks of 512; empty
    // `error` on success.
    explicit WindowsEditorHost(std::string& error);
    ~WindowsEditorHost();
    WindowsEditorHost(const WindowsEditorHost&) = delete;
    WindowsEditorHost& operator=(const WindowsEditorHost&) = delete;

    Vst3Plugin& plugin() { return *plugin_; }
    HWND window() const { return window_; }

    // Creates the editor view and attaches it to the host's window; false with the reason.
    bool open(std::string& error);
    // Removes and releases the view, as a host does when its editor window closes.
    void close();
    bool isOpen() const { return view_ != nullptr; }

    // The view's size as it reports it, in pixels.
    v3_view_rect viewSize();
    // The host gives the view a new size (the user dragged the host's window edge).
    void resizeView(int width, int height);
    // The sizes the view asked the host's frame for so far, in order.
    const std::vector<v3_view_rect>& sizeRequests() const { return sizeRequests_; }

    // Dispatches every message waiting for this thread.
    void pumpOnce();
    // Turns the message loop until `done` or until a minute has passed (a bound on a
    // hang, not a measurement); returns whether `done` came true.
    bool pumpUntil(const std::function<bool()>& done);

private:
    std::shared_ptr<Vst3Module> module_;
    std::unique_ptr<Vst3Plugin> plugin_;
    HostRunLoop runLoop_;
    PlugFrame frame_{runLoop_};
    HWND window_ = nullptr;
    v3_plugin_view** view_ = nullptr;
    std::vector<v3_view_rect> sizeRequests_;
};

} // namespace rotanova::hosts
