/*
 * Plays the host's part for the editor tests: it loads the plug-in, attaches its view to an
 * ordinary window and turns the thread's messages by hand. Construction can stop early with a
 * reason in `error`, and open() needs one that went through. A size the view asks for comes back
 * to it through on_size while its request is still running. Teardown runs from the view to the
 * plug-in to the window, and a last pump clears what that left in the queue.
 */
#include "WindowsEditorHost.hpp"

#include <chrono>

namespace rotanova::hosts {

namespace {

constexpr wchar_t kHostWindowClass[] = L"RotanovaTestHostWindow";

void registerHostWindowClass()
{
    // Stays false when registration fails, so the next host tries again; once true, the class is
    // not registered twice in the process.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kHostWindowClass;
    registered = RegisterClassW(&windowClass) != 0;
}

} // namespace

WindowsEditorHost::WindowsEditorHost(std::string& error)
{
    // A VST3 host answers the view's resize request by resizing its frame and then calling
    // the view's on_size; a view only takes a size it was told. The host's window is the
    // frame here and stays as large as it is.
    frame_.onResizeRequest([this](const v3_view_rect& asked) {
        // Noted before on_size runs, so a further request made from inside on_size is listed after
        // this one.
        sizeRequests_.push_back(asked);
        if (view_ != nullptr) {
            v3_view_rect given = asked;
            v3_cpp_obj(view_)->on_size(view_, &given);
        }
        return true;
    });
    module_ = Vst3Module::open(vst3BundlePath(), error);
    if (module_ == nullptr)
        return;
    plugin_ = Vst3Plugin::create(module_, error);
    if (plugin_ == nullptr)
        return;
    plugin_->activate(48000.0, 512);
    registerHostWindowClass();
    window_ = CreateWindowExW(0, kHostWindowClass, L"Rotanova test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1400,
                              1000, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr)
        error = "the host's window could not be made (no display? run under Xvfb)";
}

WindowsEditorHost::~WindowsEditorHost()
{
    // The view goes first, while the plug-in that made it and the window it sits in still exist.
    close();
    plugin_.reset();
    if (window_ != nullptr)
        DestroyWindow(window_);
    // Dispatches what the teardown left waiting, so the next host's loop does not start with it.
    pumpOnce();
}

bool WindowsEditorHost::open(std::string& error)
{
    view_ = plugin_->createEditorView();
    if (view_ == nullptr) {
        error = "the edit controller made no editor view";
        return false;
    }
    if (v3_cpp_obj(view_)->is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_HWND) != V3_OK) {
        error = "the view does not take an HWND";
        return false;
    }
    // The frame is set before attaching, so a size the view asks for while it attaches already
    // reaches the host.
    if (v3_cpp_obj(view_)->set_frame(view_, frame_.interface()) != V3_OK) {
        error = "the view refused the host's frame";
        return false;
    }
    if (v3_cpp_obj(view_)->attached(view_, window_, V3_VIEW_PLATFORM_TYPE_HWND) != V3_OK) {
        error = "the view refused to attach to the window";
        return false;
    }
    return true;
}

void WindowsEditorHost::close()
{
    if (view_ == nullptr)
        return;
    // The view leaves the window while it still has its frame; the reference is given up last. The
    // null pointer then makes a second close() do nothing.
    v3_cpp_obj(view_)->removed(view_);
    v3_cpp_obj(view_)->set_frame(view_, nullptr);
    v3_cpp_obj_unref(view_);
    view_ = nullptr;
}

v3_view_rect WindowsEditorHost::viewSize()
{
    v3_view_rect size{};
    if (view_ != nullptr)
        v3_cpp_obj(view_)->get_size(view_, &size);
    return size;
}

void WindowsEditorHost::resizeView(int width, int height)
{
    v3_view_rect size{0, 0, width, height};
    if (view_ != nullptr)
        v3_cpp_obj(view_)->on_size(view_, &size);
}

void WindowsEditorHost::pumpOnce()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool WindowsEditorHost::pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Messages are dispatched before `done` is asked, so work already waiting counts in the
        // first round.
        pumpOnce();
        if (done())
            return true;
        // Wakes for the next message or after a short while, as a host's loop does.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return false;
}

} // namespace rotanova::hosts
