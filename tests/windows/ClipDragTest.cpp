// A clip drag through the system's own drag loop, dropped on a window that accepts
// files the way a host's track does. Runs under Wine on a virtual X display.

#include "Platform.hpp"
#include "ScratchFolder.hpp"
#include "WideText.hpp"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shellapi.h>
#include <vector>

using namespace rotanova;
using namespace rotanova::testing;

namespace {

// Records what is dropped: the first file of the CF_HDROP list.
class FileDropTarget : public IDropTarget {
public:
    int enters = 0;
    int drops = 0;
    std::wstring droppedPath;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack, longer than any drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        ++enters;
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
        STGMEDIUM medium {};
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

constexpr UINT kSendQueuedInput = WM_APP + 1;
std::vector<INPUT> queuedInput;

LRESULT CALLBACK trackWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Arrives inside the drag loop: the user's next action during the drag.
    if (message == kSendQueuedInput) {
        SendInput(static_cast<UINT>(queuedInput.size()), queuedInput.data(), sizeof(INPUT));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

INPUT mouseButton(DWORD flags)
{
    INPUT input {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

INPUT keyPress(WORD key)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    return input;
}

void sendMouseButton(DWORD flags)
{
    INPUT input = mouseButton(flags);
    SendInput(1, &input, sizeof input);
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// A screen-filling window that takes file drops, under the pointer wherever it is,
// and a clip file to drag onto it.
class ClipDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = trackWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RotanovaTestTrack";
        RegisterClassW(&windowClass);
        track = CreateWindowExW(WS_EX_TOPMOST, L"RotanovaTestTrack", L"track", WS_POPUP | WS_VISIBLE, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                windowClass.hInstance, nullptr);
        ASSERT_NE(track, nullptr) << "no display: run under Xvfb";
        ASSERT_EQ(RegisterDragDrop(track, &target), S_OK);
        SetForegroundWindow(track);
        SetFocus(track);
        pumpMessages();
        clip = platform::writeUniqueFile(platform::utf8FromWide(scratch.path), "beat.mid", "MThd");
        ASSERT_FALSE(clip.empty());
    }

    void TearDown() override
    {
        sendMouseButton(MOUSEEVENTF_LEFTUP);
        if (track != nullptr) {
            RevokeDragDrop(track);
            DestroyWindow(track);
        }
        pumpMessages();
    }

    // Holds the left button down, and lets `next` happen once the drag loop runs.
    void holdButtonThenDuringTheDrag(const std::vector<INPUT>& next)
    {
        sendMouseButton(MOUSEEVENTF_LEFTDOWN);
        pumpMessages();
        queuedInput = next;
        PostMessageW(track, kSendQueuedInput, 0, 0);
    }

    ScratchFolder scratch;
    FileDropTarget target;
    HWND track = nullptr;
    std::string clip;
};

} // namespace

TEST_F(ClipDrag, ButtonAlreadyReleasedDropsAtOnceWhereThePointerIs)
{
    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedPath, platform::wideFromUtf8(clip));
}

TEST_F(ClipDrag, ReleasingTheHeldButtonDropsTheFile)
{
    holdButtonThenDuringTheDrag({mouseButton(MOUSEEVENTF_LEFTUP)});

    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 1);
    EXPECT_EQ(target.droppedPath, platform::wideFromUtf8(clip));
}

TEST_F(ClipDrag, EscapeCancelsAndTheFileStays)
{
    // A source that ignores Escape drops on the release that follows, which the test
    // sees.
    holdButtonThenDuringTheDrag({keyPress(VK_ESCAPE), mouseButton(MOUSEEVENTF_LEFTUP)});

    EXPECT_TRUE(platform::dragFile(clip));

    EXPECT_EQ(target.drops, 0);
    EXPECT_EQ(fileBytes(platform::wideFromUtf8(clip)), "MThd");
}
