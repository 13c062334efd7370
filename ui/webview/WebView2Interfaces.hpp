#pragma once
// The WebView2 COM interfaces the Windows web view uses, declared by hand: there is no
// WebView2 SDK in this build. Windows only.
//
// Each interface carries its IID and every vtable slot up to the last one we call, in
// the order of Microsoft's IDL (WebView2.idl; reference at
// learn.microsoft.com/microsoft-edge/webview2/reference/win32). A method is found by its
// position, so a slot we never call still holds its place: ROTANOVA_WEBVIEW2_SLOT names
// it and declares nothing callable. Slots after the last one we call are left out (we
// only call into these objects, except the handlers and the options, which we implement
// whole). The comment before each method gives its slot number, IUnknown's three first.
//
// Every IID and slot order here was checked against at least two independent public
// declarations: the MIDL-generated WebView2.h of the SDK (the C++ declarations and the
// C vtables, as reproduced in public code), and hand-written declarations in Rust,
// Python (comtypes), Pascal, Go and C# projects, whose slot numbers were compared one
// by one. They do not all agree: one public Go file gives ICoreWebView2Controller, the
// controller's completion handler and the web message handler other IIDs, a C++ file
// another IID for the environment options, a Python file another IID for the
// ExecuteScript completion handler (which we do not use: we pass no handler), and a
// design note labels ICoreWebView2's IID as ICoreWebView2_2's; the values below are
// those of the generated header and of every other declaration seen.
//
// Conventions of all of them: stdcall (the one x64 convention), BOOL is 32 bits, the
// enumerations are 32-bit ints, a RECT goes by value (on x64 the caller passes a copy
// by reference), strings are UTF-16, LPWSTR results are allocated with CoTaskMemAlloc
// and freed by the caller with CoTaskMemFree.

#include <windows.h>
#include <unknwn.h>

namespace rotanova {
namespace webview2 {

// A vtable slot that keeps its place and is never called. It stays pure so that an
// implementation (the test runtime) must fill it and can report a call to it.
#define ROTANOVA_WEBVIEW2_SLOT(name) virtual HRESULT STDMETHODCALLTYPE unused_##name() = 0

struct EventRegistrationToken {
    __int64 value;
};

// COREWEBVIEW2_PERMISSION_KIND: UNKNOWN_PERMISSION 0, MICROPHONE 1, CAMERA 2,
// GEOLOCATION 3, NOTIFICATIONS 4, OTHER_SENSORS 5, CLIPBOARD_READ 6, ...
constexpr int kPermissionKindClipboardRead = 6;
// COREWEBVIEW2_PERMISSION_STATE: DEFAULT 0, ALLOW 1, DENY 2.
constexpr int kPermissionStateAllow = 1;

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2PermissionRequestedEventArgs;

// {4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;
};

// {b96d755e-0319-4e92-a296-23436f46a1fc}
struct ICoreWebView2Environment : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2Controller(HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)
        = 0;
    // 4 CreateWebResourceResponse, 5 get_BrowserVersionString,
    // 6 add_NewBrowserVersionAvailable, 7 remove_NewBrowserVersionAvailable: not declared.
};

// {6c4819f3-c9b7-4260-8127-c9f5bde7f68c}
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;
};

// {4d00c0d1-9434-4eb6-8078-8697a560334f}
struct ICoreWebView2Controller : public IUnknown {
    ROTANOVA_WEBVIEW2_SLOT(get_IsVisible); // 3
    // 4
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
    ROTANOVA_WEBVIEW2_SLOT(get_Bounds); // 5
    // 6
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    ROTANOVA_WEBVIEW2_SLOT(get_ZoomFactor); // 7
    // 8
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
    ROTANOVA_WEBVIEW2_SLOT(add_ZoomFactorChanged); // 9
    ROTANOVA_WEBVIEW2_SLOT(remove_ZoomFactorChanged); // 10
    ROTANOVA_WEBVIEW2_SLOT(SetBoundsAndZoomFactor); // 11
    ROTANOVA_WEBVIEW2_SLOT(MoveFocus); // 12
    ROTANOVA_WEBVIEW2_SLOT(add_MoveFocusRequested); // 13
    ROTANOVA_WEBVIEW2_SLOT(remove_MoveFocusRequested); // 14
    ROTANOVA_WEBVIEW2_SLOT(add_GotFocus); // 15
    ROTANOVA_WEBVIEW2_SLOT(remove_GotFocus); // 16
    ROTANOVA_WEBVIEW2_SLOT(add_LostFocus); // 17
    ROTANOVA_WEBVIEW2_SLOT(remove_LostFocus); // 18
    ROTANOVA_WEBVIEW2_SLOT(add_AcceleratorKeyPressed); // 19
    ROTANOVA_WEBVIEW2_SLOT(remove_AcceleratorKeyPressed); // 20
    ROTANOVA_WEBVIEW2_SLOT(get_ParentWindow); // 21
    ROTANOVA_WEBVIEW2_SLOT(put_ParentWindow); // 22
    ROTANOVA_WEBVIEW2_SLOT(NotifyParentWindowPositionChanged); // 23
    // 24
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // 25 (the last slot of the interface)
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

// {76eceacb-0462-4d94-ac83-423a6793775e}
struct ICoreWebView2 : public IUnknown {
    ROTANOVA_WEBVIEW2_SLOT(get_Settings); // 3
    ROTANOVA_WEBVIEW2_SLOT(get_Source); // 4
    // 5
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    ROTANOVA_WEBVIEW2_SLOT(NavigateToString); // 6
    ROTANOVA_WEBVIEW2_SLOT(add_NavigationStarting); // 7
    ROTANOVA_WEBVIEW2_SLOT(remove_NavigationStarting); // 8
    ROTANOVA_WEBVIEW2_SLOT(add_ContentLoading); // 9
    ROTANOVA_WEBVIEW2_SLOT(remove_ContentLoading); // 10
    ROTANOVA_WEBVIEW2_SLOT(add_SourceChanged); // 11
    ROTANOVA_WEBVIEW2_SLOT(remove_SourceChanged); // 12
    ROTANOVA_WEBVIEW2_SLOT(add_HistoryChanged); // 13
    ROTANOVA_WEBVIEW2_SLOT(remove_HistoryChanged); // 14
    ROTANOVA_WEBVIEW2_SLOT(add_NavigationCompleted); // 15
    ROTANOVA_WEBVIEW2_SLOT(remove_NavigationCompleted); // 16
    ROTANOVA_WEBVIEW2_SLOT(add_FrameNavigationStarting); // 17
    ROTANOVA_WEBVIEW2_SLOT(remove_FrameNavigationStarting); // 18
    ROTANOVA_WEBVIEW2_SLOT(add_FrameNavigationCompleted); // 19
    ROTANOVA_WEBVIEW2_SLOT(remove_FrameNavigationCompleted); // 20
    ROTANOVA_WEBVIEW2_SLOT(add_ScriptDialogOpening); // 21
    ROTANOVA_WEBVIEW2_SLOT(remove_ScriptDialogOpening); // 22
    // 23
    virtual HRESULT STDMETHODCALLTYPE
    add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* eventHandler, EventRegistrationToken* token)
        = 0;
    // 24
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
    ROTANOVA_WEBVIEW2_SLOT(add_ProcessFailed); // 25
    ROTANOVA_WEBVIEW2_SLOT(remove_ProcessFailed); // 26
    // 27
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler)
        = 0;
    ROTANOVA_WEBVIEW2_SLOT(RemoveScriptToExecuteOnDocumentCreated); // 28
    // 29: the handler (ICoreWebView2ExecuteScriptCompletedHandler) may be null; we pass null.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, IUnknown* handler) = 0;
    ROTANOVA_WEBVIEW2_SLOT(CapturePreview); // 30
    ROTANOVA_WEBVIEW2_SLOT(Reload); // 31
    ROTANOVA_WEBVIEW2_SLOT(PostWebMessageAsJson); // 32
    ROTANOVA_WEBVIEW2_SLOT(PostWebMessageAsString); // 33
    // 34
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                             EventRegistrationToken* token)
        = 0;
    // 35
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
    // 36 CallDevToolsProtocolMethod ... 60 remove_WindowCloseRequested: not declared.
};

// {b99369f3-9b11-47b5-bc6f-8e7895fcea17}
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};

// {57213f19-00e6-49fa-8e07-898ea01ecbd2}
struct ICoreWebView2WebMessageReceivedEventHandler : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// {0f99a40c-e962-4207-9e92-e3d542eff849}
struct ICoreWebView2WebMessageReceivedEventArgs : public IUnknown {
    ROTANOVA_WEBVIEW2_SLOT(get_Source); // 3
    ROTANOVA_WEBVIEW2_SLOT(get_WebMessageAsJson); // 4
    // 5 (the last slot): fails with E_INVALIDARG when the message is not a string.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;
};

// {15e1c6a3-c72a-4df3-91d7-d097fbec6bfd}
struct ICoreWebView2PermissionRequestedEventHandler : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args)
        = 0;
};

// {973ae2ef-ff18-4894-8fb2-3c758f046810}
struct ICoreWebView2PermissionRequestedEventArgs : public IUnknown {
    ROTANOVA_WEBVIEW2_SLOT(get_Uri); // 3
    // 4
    virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(int* permissionKind) = 0;
    ROTANOVA_WEBVIEW2_SLOT(get_IsUserInitiated); // 5
    ROTANOVA_WEBVIEW2_SLOT(get_State); // 6
    // 7
    virtual HRESULT STDMETHODCALLTYPE put_State(int state) = 0;
    // 8 GetDeferral: not declared.
};

// {2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5}: implemented by us, whole (11 slots), and
// read by the runtime as it creates the environment.
struct ICoreWebView2EnvironmentOptions : public IUnknown {
    // 3
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    // 4
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    // 5
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    // 6
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    // 7
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    // 8
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    // 9
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    // 10
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// The IIDs, in the generated header's order of fields.
constexpr IID IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler
    = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
constexpr IID IID_ICoreWebView2Environment
    = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
constexpr IID IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler
    = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
constexpr IID IID_ICoreWebView2Controller
    = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
constexpr IID IID_ICoreWebView2 = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
constexpr IID IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler
    = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
constexpr IID IID_ICoreWebView2WebMessageReceivedEventHandler
    = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
constexpr IID IID_ICoreWebView2WebMessageReceivedEventArgs
    = {0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
constexpr IID IID_ICoreWebView2PermissionRequestedEventHandler
    = {0x15e1c6a3, 0xc72a, 0x4df3, {0x91, 0xd7, 0xd0, 0x97, 0xfb, 0xec, 0x6b, 0xfd}};
constexpr IID IID_ICoreWebView2PermissionRequestedEventArgs
    = {0x973ae2ef, 0xff18, 0x4894, {0x8f, 0xb2, 0x3c, 0x75, 0x8f, 0x04, 0x68, 0x10}};
constexpr IID IID_ICoreWebView2EnvironmentOptions
    = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};

// The loader's entry point, exported by WebView2Loader.dll.
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
constexpr char kCreateEnvironmentWithOptionsName[] = "CreateCoreWebView2EnvironmentWithOptions";

// The runtime's own entry point, exported by EmbeddedBrowserWebView.dll, which the
// loader calls. Not documented; its arguments are those every open loader passes: a
// flag the loader sets (we pass TRUE, in a full 32-bit register, which reads the same
// whether the runtime takes a bool or a BOOL), the runtime's kind (0: the installed
// Evergreen runtime), the user data folder, the options and the completion handler.
// One open reimplementation reports that the runtime refuses options whose
// TargetCompatibleBrowserVersion is null; the public loaders pass no version of their
// own. Ours always name one (WebView2WebView.cpp).
using CreateEnvironmentInternal = HRESULT(STDMETHODCALLTYPE*)(
    BOOL loaderFlag, int runtimeKind, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler);
constexpr char kCreateEnvironmentInternalName[] = "CreateWebViewEnvironmentWithOptionsInternal";
constexpr int kRuntimeKindEvergreen = 0;

} // namespace webview2
} // namespace rotanova
