#pragma once
// A host's track for drag tests: a screen-filling window under the pointer, wherever it
// is, that takes file drops and records the first file of the CF_HDROP list. It can hold
// the left button down and let the user's next actions happen once a drag loop runs.
// Needs a display (Xvfb under Wine).

#include <ole2.h>
#include <shellapi.h>
#include <string>
#include <vector>
#include <windows.h>

namespace rotanova {
namespace testing {

class FileDropTarget : public IDropTarget {
public:
    int enters = 0;
    int drops = 0;
    std::wstring droppedPath;
    // The user's next actions once the drag has reached the track (sent on the first entry).
    std::vector<INPUT> onFirstEnter;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives with its track window, longer than any drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        if (++enters == 1 && !onFirstEnter.empty())
            SendInput(static_cast<UINT>(onFirstEnter.size()), onFirstEnter.data(), sizeof(INPUT));
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        ++drops;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        if (data->GetData(&format, &medium) == S_OK) {
            wchar_t name[MAX_PATH] = {};
            DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, name, MAX_PATH);
            droppedPath = name;
            ReleaseStgMedium(&medium);
        }
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

inline INPUT mouseButton(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

inline INPUT keyPress(WORD key)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    return input;
}

inline void sendMouseButton(DWORD flags)
{
    INPUT input = mouseButton(flags);
    SendInput(1, &input, sizeof input);
}

inline void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

class TrackWindow {
public:
    TrackWindow()
    {
        OleInitialize(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RotanovaTestTrack";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(WS_EX_TOPMOST, L"RotanovaTestTrack", L"track", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        if (window == nullptr)
            return;
        registered = RegisterDragDrop(window, &target) == S_OK;
        SetForegroundWindow(window);
        SetFocus(window);
        pumpMessages();
    }
    ~TrackWindow()
    {
        sendMouseButton(MOUSEEVENTF_LEFTUP);
        if (window != nullptr) {
            if (registered)
                RevokeDragDrop(window);
            DestroyWindow(window);
        }
        pumpMessages();
    }
    TrackWindow(const TrackWindow&) = delete;
    TrackWindow& operator=(const TrackWindow&) = delete;

    bool ready() const { return window != nullptr && registered; }

    // Holds the left button down, and lets `next` happen once the drag loop runs.
    void holdButtonThenDuringTheDrag(const std::vector<INPUT>& next)
    {
        sendMouseButton(MOUSEEVENTF_LEFTDOWN);
        pumpMessages();
        queuedInput() = next;
        PostMessageW(window, kSendQueuedInput, 0, 0);
    }

    FileDropTarget target;
    HWND window = nullptr;
    bool registered = false;

private:
    static constexpr UINT kSendQueuedInput = WM_APP + 1;

    static std::vector<INPUT>& queuedInput()
    {
        static std::vector<INPUT> input;
        return input;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Arrives inside the drag loop: the user's next action during the drag.
        if (message == kSendQueuedInput) {
            std::vector<INPUT>& input = queuedInput();
            SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

} // namespace testing
} // namespace rotanova
