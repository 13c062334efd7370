// A stand-in for the WebView2 runtime, for tests only: built as WebView2Loader.dll, it
// exports the loader's entry (and the runtime's own, for a registered installation),
// implements the interfaces the editor declares (ui/webview/WebView2Interfaces.hpp),
// records every call, and completes or fails each asynchronous step as the test says
// (StandInControl.hpp). A call to a slot the editor should never use is recorded as
// "UNEXPECTED <name>".
//
// Everything runs on the caller's (UI) thread: posted completions run from the thread's
// message loop through a message-only window, as the runtime's own do.

#include "StandInControl.hpp"
#include "WebView2Interfaces.hpp"

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace rotanova::webview2;

namespace {

constexpr UINT kRunPosted = WM_APP + 7;

// The length -1 makes the conversion count the terminator, which pop_back takes off again: "ab"
// gives a size of 3 and a result of 2 bytes. A null pointer is logged as "(null)", which keeps it
// apart from an empty string.
std::string utf8(const wchar_t* text)
{
    if (text == nullptr)
        return "(null)";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return "(not UTF-16)";
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
    result.pop_back();
    return result;
}

// One line of the call log: line ends shown as \n.
std::string oneLine(std::string text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else
            result += c;
    }
    return result;
}

// COM strings handed to a caller come from the task allocator, because the caller frees them with
// CoTaskMemFree. The size includes the terminator: "ab" takes 3 characters, 6 bytes on Windows.
// The result is null when the allocation fails; `text` must not be null.
LPWSTR taskMemoryCopy(const wchar_t* text)
{
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy != nullptr)
        CopyMemory(copy, text, bytes);
    return copy;
}

class StandInWebView;

// The defaults are what standinReset puts back: posted, with S_OK.
struct StepAnswer {
    int answer = kStandInPosted;
    HRESULT result = S_OK;
};

struct Runtime {
    std::string log;
    StepAnswer answers[kStandInStepCount];
    // These take their result later, from standinComplete; the functions in `posted` already carry
    // theirs.
    std::deque<std::function<void(HRESULT)>> held[kStandInStepCount];
    std::deque<std::function<void()>> posted;
    int liveObjects = 0;
    int handlersHeld = 0;
    // Not a reference: the web view sets it when built and clears it when destroyed.
    StandInWebView* webView = nullptr; // the newest, while it lives
    // Made by the first post() and used for the later ones.
    HWND poster = nullptr;

    void record(const std::string& line) { log += oneLine(line) + "\n"; }
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

// One message runs the whole queue. After two posts the first message runs both pieces of work and
// the second finds nothing to do, which is also what happens to messages left over after
// standinReset.
LRESULT CALLBACK posterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunPosted) {
        Runtime& r = runtime();
        while (!r.posted.empty()) {
            std::function<void()> next = std::move(r.posted.front());
            r.posted.pop_front();
            next();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The first call makes the window, on the calling thread, so it is that thread's message loop that
// must turn for the work to run. The work waits in the queue; the message only wakes the window
// procedure.
void post(std::function<void()> work)
{
    Runtime& r = runtime();
    if (r.poster == nullptr) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = posterProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"RotanovaStandInWebView2";
        RegisterClassW(&windowClass);
        r.poster = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    }
    r.posted.push_back(std::move(work));
    PostMessageW(r.poster, kRunPosted, 0, 0);
}

// A handler of the caller, kept with a reference of ours until it is used or dropped.
template <typename Handler> class HeldHandler {
public:
    // A null handler is allowed: it takes no reference and is not counted.
    explicit HeldHandler(Handler* handler)
        : handler_(handler)
    {
        if (handler_ != nullptr) {
            handler_->AddRef();
            ++runtime().handlersHeld;
        }
    }
    // std::function needs captures it can copy, and a copy takes its own reference and count. The
    // count is therefore of holds, not of distinct handlers; the passing copies made while a step
    // is answered are gone when the call returns, leaving one for a held step.
    HeldHandler(const HeldHandler& other)
        : HeldHandler(other.handler_)
    {
    }
    HeldHandler& operator=(const HeldHandler&) = delete;
    ~HeldHandler()
    {
        if (handler_ != nullptr) {
            // Counted down first, since Release may destroy the handler and run the caller's code.
            --runtime().handlersHeld;
            handler_->Release();
        }
    }
    Handler* get() const { return handler_; }

private:
    Handler* handler_;
};

// Completes one step as the test configured it. `complete` runs the handler with a
// result; returns what the call itself returns.
HRESULT answerStep(int step, const std::function<void(HRESULT)>& complete)
{
    Runtime& r = runtime();
    // A copy, so changing the answer later does not alter a completion that is already posted.
    const StepAnswer answer = r.answers[step];
    switch (answer.answer) {
    // The handler is not called; its reference goes when the caller of answerStep drops its
    // copies.
    case kStandInRefused:
        return answer.result;
    case kStandInHeld:
        // The configured result is not used here: standinComplete brings its own.
        r.held[step].push_back(complete);
        return S_OK;
    case kStandInAtOnce:
        // The handler runs before the call has returned, so the editor is entered again from
        // inside its own call.
        complete(answer.result);
        return S_OK;
    case kStandInOtherInterfaces:
        // The configured result is ignored. The environment and controller steps mark the object
        // they make; the script step has no object and simply succeeds.
        post([complete] { complete(S_OK); });
        return S_OK;
    // Also taken for an answer outside the enumeration, since standinSetAnswer checks only the
    // step.
    default:
        post([complete, answer] { complete(answer.result); });
        return S_OK;
    }
}

// Reference counting and the live count of the stand-in's own objects.
template <typename Interface, const IID& Iid> class Object : public Interface {
public:
    Object() { ++runtime().liveObjects; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // As a runtime of other interfaces: it answers for IUnknown only.
    void answerOtherInterfaces() { otherInterfaces_ = true; }

    // After answerOtherInterfaces() the object refuses even its own IID, though it is still handed
    // to the handler as a pointer of that type. A successful query adds a reference the caller
    // must release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || (IsEqualIID(iid, Iid) && !otherInterfaces_)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Virtual, because Release deletes through this base and the derived parts must go too.
    virtual ~Object() { --runtime().liveObjects; }

private:
    // Starts at 1: whoever makes the object owns that reference and must release it.
    ULONG references_ = 1;
    bool otherInterfaces_ = false;
};

// Fills one placeholder slot of an interface. STANDIN_UNEXPECTED(get_Source) overrides
// unused_get_Source and logs "UNEXPECTED get_Source"; `override` stops the build when the header
// has no placeholder of that name.
#define STANDIN_UNEXPECTED(name)                                                                                       \
    HRESULT STDMETHODCALLTYPE unused_##name() override                                                                 \
    {                                                                                                                  \
        runtime().record("UNEXPECTED " #name);                                                                         \
        return E_NOTIMPL;                                                                                              \
    }

class MessageArgs final
    : public Object<ICoreWebView2WebMessageReceivedEventArgs, IID_ICoreWebView2WebMessageReceivedEventArgs> {
public:
    // Null text makes a message that is not a string; an empty text is still a string.
    explicit MessageArgs(const wchar_t* text)
        : isString_(text != nullptr)
        , text_(text != nullptr ? text : L"")
    {
    }
    STANDIN_UNEXPECTED(get_Source)
    STANDIN_UNEXPECTED(get_WebMessageAsJson)
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override
    {
        // The out pointer is cleared as well, so a caller that frees it regardless frees null.
        if (!isString_) {
            *value = nullptr;
            return E_INVALIDARG;
        }
        *value = taskMemoryCopy(text_.c_str());
        return *value != nullptr ? S_OK : E_OUTOFMEMORY;
    }

private:
    bool isString_;
    std::wstring text_;
};

// Carries one permission request to the handler and its decision back: put_State stores the state,
// and requestPermission reads it after Invoke. The state is 0 when the handler puts none.
class PermissionArgs final
    : public Object<ICoreWebView2PermissionRequestedEventArgs, IID_ICoreWebView2PermissionRequestedEventArgs> {
public:
    explicit PermissionArgs(int kind)
        : kind_(kind)
    {
    }
    STANDIN_UNEXPECTED(get_Uri)
    HRESULT STDMETHODCALLTYPE get_PermissionKind(int* kind) override
    {
        *kind = kind_;
        return S_OK;
    }
    STANDIN_UNEXPECTED(get_IsUserInitiated)
    STANDIN_UNEXPECTED(get_State)
    HRESULT STDMETHODCALLTYPE put_State(int state) override
    {
        runtime().record("permission " + std::to_string(kind_) + " state " + std::to_string(state));
        state_ = state;
        return S_OK;
    }
    // Not virtual, so it takes no slot in the interface's vtable.
    int state() const { return state_; }

private:
    int kind_;
    int state_ = 0;
};

class StandInWebView final : public Object<ICoreWebView2, IID_ICoreWebView2> {
public:
    // The newest web view receives the test's messages and permission requests, even while an
    // older one lives.
    StandInWebView() { runtime().webView = this; }
    ~StandInWebView() override
    {
        // When an older web view goes after a newer one was made, the pointer to the newer one
        // must stay.
        if (runtime().webView == this)
            runtime().webView = nullptr;
        // Releases handlers the editor did not remove itself.
        delete messages_;
        delete permissions_;
    }

    STANDIN_UNEXPECTED(get_Settings)
    STANDIN_UNEXPECTED(get_Source)
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override
    {
        const std::string address = utf8(uri);
        // Long addresses are cut in the log but keep their length: one of 5000 bytes shows its
        // first 60 and "(5000 bytes)".
        runtime().record("Navigate " + address.substr(0, 60) + " (" + std::to_string(address.size()) + " bytes)");
        return S_OK;
    }
    STANDIN_UNEXPECTED(NavigateToString)
    STANDIN_UNEXPECTED(add_NavigationStarting)
    STANDIN_UNEXPECTED(remove_NavigationStarting)
    STANDIN_UNEXPECTED(add_ContentLoading)
    STANDIN_UNEXPECTED(remove_ContentLoading)
    STANDIN_UNEXPECTED(add_SourceChanged)
    STANDIN_UNEXPECTED(remove_SourceChanged)
    STANDIN_UNEXPECTED(add_HistoryChanged)
    STANDIN_UNEXPECTED(remove_HistoryChanged)
    STANDIN_UNEXPECTED(add_NavigationCompleted)
    STANDIN_UNEXPECTED(remove_NavigationCompleted)
    STANDIN_UNEXPECTED(add_FrameNavigationStarting)
    STANDIN_UNEXPECTED(remove_FrameNavigationStarting)
    STANDIN_UNEXPECTED(add_FrameNavigationCompleted)
    STANDIN_UNEXPECTED(remove_FrameNavigationCompleted)
    STANDIN_UNEXPECTED(add_ScriptDialogOpening)
    STANDIN_UNEXPECTED(remove_ScriptDialogOpening)
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                      EventRegistrationToken* token) override
    {
        runtime().record("add_PermissionRequested");
        // There is room for one handler: a second registration releases the first.
        delete permissions_;
        permissions_ = new HeldHandler<ICoreWebView2PermissionRequestedEventHandler>(handler);
        // A fixed token, so the log of the removal shows whether the editor gave back the one it
        // got.
        token->value = 23;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override
    {
        runtime().record("remove_PermissionRequested " + std::to_string(token.value));
        // The handler is dropped whatever the token is; a wrong token shows only in the log.
        delete permissions_;
        permissions_ = nullptr;
        return S_OK;
    }
    STANDIN_UNEXPECTED(add_ProcessFailed)
    STANDIN_UNEXPECTED(remove_ProcessFailed)
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override
    {
        runtime().record("AddScriptToExecuteOnDocumentCreated " + utf8(script));
        // The completion captures a copy of this, which keeps the handler alive after the call has
        // returned.
        HeldHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
        return answerStep(kStandInScript, [held](HRESULT result) {
            // A caller may pass no handler; the step then completes silently. A failed step gives
            // a null id.
            if (held.get() != nullptr)
                held.get()->Invoke(result, SUCCEEDED(result) ? L"script-id" : nullptr);
        });
    }
    STANDIN_UNEXPECTED(RemoveScriptToExecuteOnDocumentCreated)
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown* handler) override
    {
        // The script is not run and the handler is neither kept nor called; the log tells only
        // that there was one.
        runtime().record(std::string("ExecuteScript ") + (handler != nullptr ? "(with handler) " : "") + utf8(script));
        return S_OK;
    }
    STANDIN_UNEXPECTED(CapturePreview)
    STANDIN_UNEXPECTED(Reload)
    STANDIN_UNEXPECTED(PostWebMessageAsJson)
    STANDIN_UNEXPECTED(PostWebMessageAsString)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override
    {
        runtime().record("add_WebMessageReceived");
        delete messages_;
        messages_ = new HeldHandler<ICoreWebView2WebMessageReceivedEventHandler>(handler);
        // Differs from the permission token 23, so mixed-up tokens show in the log.
        token->value = 34;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override
    {
        runtime().record("remove_WebMessageReceived " + std::to_string(token.value));
        delete messages_;
        messages_ = nullptr;
        return S_OK;
    }

    // Calls the handler directly, before returning. Null text sends a message that is not a
    // string; S_FALSE means no handler is registered.
    HRESULT postMessage(const wchar_t* text)
    {
        if (messages_ == nullptr)
            return S_FALSE;
        // Kept across the call: the handler may remove itself.
        HeldHandler<ICoreWebView2WebMessageReceivedEventHandler> handler(*messages_);
        auto* args = new MessageArgs(text);
        // The handler may release the editor's last reference to this web view, so one is held
        // until Invoke is over. The view may be destroyed by the Release below, and no member is
        // touched after it.
        AddRef();
        handler.get()->Invoke(this, args);
        Release();
        // Gives up the creation reference; arguments the handler kept stay in the live count.
        args->Release();
        return S_OK;
    }

    int requestPermission(int kind)
    {
        if (permissions_ == nullptr)
            return -1;
        // A copy, as in postMessage, in case the handler removes itself.
        HeldHandler<ICoreWebView2PermissionRequestedEventHandler> handler(*permissions_);
        auto* args = new PermissionArgs(kind);
        AddRef();
        handler.get()->Invoke(this, args);
        Release();
        // Read before the arguments are released, which may destroy them.
        const int state = args->state();
        args->Release();
        return state;
    }

private:
    HeldHandler<ICoreWebView2WebMessageReceivedEventHandler>* messages_ = nullptr;
    HeldHandler<ICoreWebView2PermissionRequestedEventHandler>* permissions_ = nullptr;
};

class StandInController final : public Object<ICoreWebView2Controller, IID_ICoreWebView2Controller> {
public:
    // Takes over the web view's creation reference and gives it up in the destructor. A web view
    // the editor still references outlives its controller.
    StandInController()
        : webView_(new StandInWebView())
    {
    }
    ~StandInController() override { webView_->Release(); }

    STANDIN_UNEXPECTED(get_IsVisible)
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override
    {
        // The number is logged as given: 1 for TRUE, 0 for FALSE.
        runtime().record("put_IsVisible " + std::to_string(visible));
        return S_OK;
    }
    STANDIN_UNEXPECTED(get_Bounds)
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override
    {
        runtime().record("put_Bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " "
                         + std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
        return S_OK;
    }
    STANDIN_UNEXPECTED(get_ZoomFactor)
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoom) override
    {
        char text[64];
        // Three decimals give a fixed text to compare: 1.5 is logged as "put_ZoomFactor 1.500".
        std::snprintf(text, sizeof text, "put_ZoomFactor %.3f", zoom);
        runtime().record(text);
        return S_OK;
    }
    STANDIN_UNEXPECTED(add_ZoomFactorChanged)
    STANDIN_UNEXPECTED(remove_ZoomFactorChanged)
    STANDIN_UNEXPECTED(SetBoundsAndZoomFactor)
    STANDIN_UNEXPECTED(MoveFocus)
    STANDIN_UNEXPECTED(add_MoveFocusRequested)
    STANDIN_UNEXPECTED(remove_MoveFocusRequested)
    STANDIN_UNEXPECTED(add_GotFocus)
    STANDIN_UNEXPECTED(remove_GotFocus)
    STANDIN_UNEXPECTED(add_LostFocus)
    STANDIN_UNEXPECTED(remove_LostFocus)
    STANDIN_UNEXPECTED(add_AcceleratorKeyPressed)
    STANDIN_UNEXPECTED(remove_AcceleratorKeyPressed)
    STANDIN_UNEXPECTED(get_ParentWindow)
    STANDIN_UNEXPECTED(put_ParentWindow)
    STANDIN_UNEXPECTED(NotifyParentWindowPositionChanged)
    HRESULT STDMETHODCALLTYPE Close() override
    {
        // Only logged: handlers and references stay, so the counts show what the editor gives up
        // by itself.
        runtime().record("Close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) override
    {
        runtime().record("get_CoreWebView2");
        // The caller gets a reference of its own and must release it.
        webView_->AddRef();
        *webView = webView_;
        return S_OK;
    }

private:
    StandInWebView* webView_;
};

class StandInEnvironment final : public Object<ICoreWebView2Environment, IID_ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        wchar_t className[128] = {};
        // The class name is logged because a window handle differs from run to run.
        if (IsWindow(parent))
            GetClassNameW(parent, className, 128);
        runtime().record(std::string("CreateCoreWebView2Controller ")
                         + (IsWindow(parent) ? "window of class " + utf8(className) : "not a window"));
        HeldHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
        // Read when the call is made, so a later change of the answer does not reach a completion
        // that is still waiting.
        const bool otherInterfaces = runtime().answers[kStandInController].answer == kStandInOtherInterfaces;
        return answerStep(kStandInController, [held, otherInterfaces](HRESULT result) {
            if (held.get() == nullptr)
                return;
            // Made only when the step completes, so a held step adds no live object and a failed
            // one passes null.
            StandInController* controller = SUCCEEDED(result) ? new StandInController() : nullptr;
            if (controller != nullptr && otherInterfaces)
                controller->answerOtherInterfaces();
            held.get()->Invoke(result, controller);
            // Gives up the creation reference after Invoke: a handler that wants the controller
            // must have added its own by then.
            if (controller != nullptr)
                controller->Release();
        });
    }
};

// One reader for the three text options, chosen by a pointer to the getter. An empty text is
// logged as '' and a null one as (null), so the two stay apart.
std::string optionText(ICoreWebView2EnvironmentOptions* options,
                       HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*))
{
    LPWSTR value = nullptr;
    if (FAILED((options->*getter)(&value)))
        return "(failed)";
    const std::string text = value != nullptr ? "'" + utf8(value) + "'" : "(null)";
    // The getter hands over memory its caller must free; null is allowed here.
    CoTaskMemFree(value);
    return text;
}

// Reads the options the way the runtime does, through the interface the caller returns.
void recordOptions(IUnknown* given)
{
    if (given == nullptr) {
        runtime().record("options (none)");
        return;
    }
    ICoreWebView2EnvironmentOptions* options = nullptr;
    // Asked through IUnknown even though the exported functions take the typed pointer, so the
    // editor's own QueryInterface is exercised.
    if (FAILED(given->QueryInterface(IID_ICoreWebView2EnvironmentOptions, reinterpret_cast<void**>(&options)))) {
        runtime().record("options without ICoreWebView2EnvironmentOptions");
        return;
    }
    // Starts as TRUE, so a getter that writes nothing is logged as 1 and not mistaken for one that
    // said FALSE.
    BOOL singleSignOn = TRUE;
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&singleSignOn);
    runtime().record(
        "options arguments=" + optionText(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments)
        + " language=" + optionText(options, &ICoreWebView2EnvironmentOptions::get_Language)
        + " target=" + optionText(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion)
        + " singleSignOn=" + std::to_string(singleSignOn));
    // Gives back the reference QueryInterface added.
    options->Release();
}

// Both exported entries end here; `how` tells them apart in the log. The options are read before
// the step is answered and no reference to them is kept, whereas the handler is held until its
// completion has run or been dropped.
HRESULT createEnvironment(const std::string& how, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    runtime().record(how + " userDataFolder=" + utf8(userDataFolder));
    recordOptions(options);
    HeldHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
    const bool otherInterfaces = runtime().answers[kStandInEnvironment].answer == kStandInOtherInterfaces;
    return answerStep(kStandInEnvironment, [held, otherInterfaces](HRESULT result) {
        if (held.get() == nullptr)
            return;
        StandInEnvironment* environment = SUCCEEDED(result) ? new StandInEnvironment() : nullptr;
        if (environment != nullptr && otherInterfaces)
            environment->answerOtherInterfaces();
        // A handler that keeps the environment must add its own reference before it returns, as
        // the creation reference is released next.
        held.get()->Invoke(result, environment);
        if (environment != nullptr)
            environment->Release();
    });
}

} // namespace

extern "C" {

__declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                             ICoreWebView2EnvironmentOptions* options,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    // Without a browser folder the line reads "browserFolder=(null)".
    return createEnvironment(std::string("CreateCoreWebView2EnvironmentWithOptions browserFolder=")
                                 + utf8(browserExecutableFolder),
                             userDataFolder, options, handler);
}

__declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL loaderFlag, int runtimeKind, PCWSTR userDataFolder,
                                                ICoreWebView2EnvironmentOptions* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    // The flag and the kind are only logged; they do not change the answer.
    return createEnvironment("CreateWebViewEnvironmentWithOptionsInternal flag=" + std::to_string(loaderFlag)
                                 + " kind=" + std::to_string(runtimeKind),
                             userDataFolder, options, handler);
}

// Dropping the queued functions releases their handlers without calling them. Objects, registered
// event handlers and both counters stay as they are, so something left over from an earlier test
// is still counted.
__declspec(dllexport) void __cdecl standinReset()
{
    Runtime& r = runtime();
    for (auto& step : r.held)
        step.clear();
    r.posted.clear();
    r.log.clear();
    for (StepAnswer& answer : r.answers)
        answer = StepAnswer();
}

__declspec(dllexport) void __cdecl standinSetAnswer(int step, int answer, HRESULT result)
{
    // A step out of range is ignored; it would index past the array.
    if (step >= 0 && step < kStandInStepCount)
        runtime().answers[step] = {answer, result};
}

__declspec(dllexport) int __cdecl standinHeldCount(int step)
{
    return step >= 0 && step < kStandInStepCount ? static_cast<int>(runtime().held[step].size()) : 0;
}

__declspec(dllexport) void __cdecl standinComplete(int step, HRESULT result)
{
    if (step < 0 || step >= kStandInStepCount)
        return;
    std::deque<std::function<void(HRESULT)>> due;
    // The queue is emptied before anything runs. A completion may make the editor start the same
    // step again, and that new one waits for the next call instead of running in this loop.
    due.swap(runtime().held[step]);
    for (auto& complete : due)
        complete(result);
}

__declspec(dllexport) HRESULT __cdecl standinPostMessage(const wchar_t* text)
{
    StandInWebView* view = runtime().webView;
    // Null becomes an empty string here, because postMessage takes null for a message that is not
    // a string.
    return view != nullptr ? view->postMessage(text != nullptr ? text : L"") : S_FALSE;
}

__declspec(dllexport) HRESULT __cdecl standinPostNonString()
{
    StandInWebView* view = runtime().webView;
    return view != nullptr ? view->postMessage(nullptr) : S_FALSE;
}

__declspec(dllexport) int __cdecl standinRequestPermission(int kind)
{
    StandInWebView* view = runtime().webView;
    return view != nullptr ? view->requestPermission(kind) : -1;
}

// The length returned leaves out the terminator and does not depend on `size`, so a call with a
// null buffer tells how much room is needed. With a log of 10 bytes and a size of 5, 4 bytes and a
// terminator are copied and 10 is returned.
__declspec(dllexport) int __cdecl standinCallLog(char* buffer, int size)
{
    const std::string& log = runtime().log;
    if (buffer != nullptr && size > 0) {
        const std::size_t count = log.size() < static_cast<std::size_t>(size - 1) ? log.size() : size - 1;
        CopyMemory(buffer, log.data(), count);
        buffer[count] = '\0';
    }
    return static_cast<int>(log.size());
}

__declspec(dllexport) int __cdecl standinLiveObjects() { return runtime().liveObjects; }

// Counts holds, so a handler registered for an event and also waiting in a completion counts
// twice.
__declspec(dllexport) int __cdecl standinHandlersHeld() { return runtime().handlersHeld; }

} // extern "C"
