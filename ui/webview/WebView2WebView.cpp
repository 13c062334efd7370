// The Windows web view: Microsoft WebView2 in this process, a child of the editor's
// window. Creation is asynchronous (environment, then controller, then the bridge
// scripts, then the page), driven by completion handlers that the runtime calls on this
// (the UI) thread. Every step that fails, and a creation that has not finished within
// 6 seconds, leaves the editor empty with one log line; the plug-in is not affected.
//
// The handlers share a small counted Session with the view: when the editor closes
// before the runtime answers, the session outlives the view, and a handler called after
// that does nothing but close a controller that nobody will use. The handlers' code is
// this module's, which stays loaded from the first handler handed over to the end of the
// process (WebView2Runtime.cpp). What the runtime passes to a handler is asked for the
// interface declared here (QueryInterface) and used only through what that returns.

#include "WebView.hpp"
#include "WebView2Interfaces.hpp"
#include "WebView2Runtime.hpp"

#include "platform/PlatformWindows.hpp"
#include "platform/WideText.hpp"

#include <cstdio>
#include <objbase.h>
#include <windows.h>

namespace rotanova {

namespace {

using namespace webview2;

// The options name the oldest runtime with every interface declared here as the target
// version. Whether the runtime needs one at all we do not know: one open reimplementation
// of the loader reports that the runtime refuses options whose
// TargetCompatibleBrowserVersion is null (E_INVALIDARG); the public loaders pass none of
// their own. Naming one costs nothing either way.
constexpr const wchar_t* kTargetBrowserVersion = kOldestRuntimeVersion;
constexpr ULONGLONG kCreationTimeoutMs = 6000;

void logFailure(const std::string& why, HRESULT result)
{
    std::fprintf(stderr, "Rotanova: the web view could not be created (%s, 0x%08lx); the editor stays empty\n",
                 why.c_str(), static_cast<unsigned long>(result));
    std::fflush(stderr);
}

// A copy the receiver frees with CoTaskMemFree, as COM string results are.
HRESULT taskMemoryCopy(const std::wstring& text, LPWSTR* result)
{
    if (result == nullptr)
        return E_POINTER;
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *result = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*result == nullptr)
        return E_OUTOFMEMORY;
    CopyMemory(*result, text.c_str(), bytes);
    return S_OK;
}

// The display scale the runtime already draws the page at: that of the monitor under
// the window, when the host process is aware of it; 1 otherwise.
double windowDisplayScale(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi == 0 ? 1.0 : dpi / 96.0;
}

class WebView2WebView;

// What the handlers share with the view. The runtime calls the handlers on the UI thread,
// but its contract names no thread for AddRef and Release: the counts are interlocked.
struct Session {
    LONG references = 1;
    WebView2WebView* view = nullptr; // null once the view is gone
    void addRef() { InterlockedIncrement(&references); }
    void release()
    {
        if (InterlockedDecrement(&references) == 0)
            delete this;
    }
};

// The object's `Interface`, asked for with its IID (a runtime of other interfaces answers
// no); null when it has none. The caller releases what it gets.
template <typename Interface> Interface* queried(IUnknown* object, const IID& iid)
{
    void* found = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return static_cast<Interface*>(found);
}

// Closes a controller that nobody will show, through the interface it answers for.
void closeUnused(ICoreWebView2Controller* given)
{
    if (ICoreWebView2Controller* controller = queried<ICoreWebView2Controller>(given, IID_ICoreWebView2Controller)) {
        controller->Close();
        controller->Release();
    }
}

// One COM object of one interface, freed when its count reaches 0.
template <typename Interface, const IID& Iid> class ComObject : public Interface {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~ComObject() = default;

private:
    LONG references_ = 1;
};

// The options the environment reads as it is created: the defaults, and the version
// the page needs at least.
class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override
    {
        return taskMemoryCopy(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override
    {
        arguments_ = value != nullptr ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return taskMemoryCopy(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override
    {
        language_ = value != nullptr ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override
    {
        return taskMemoryCopy(targetVersion_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override
    {
        targetVersion_ = value != nullptr ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override
    {
        if (allow == nullptr)
            return E_POINTER;
        *allow = allowSingleSignOn_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override
    {
        allowSingleSignOn_ = allow;
        return S_OK;
    }

private:
    std::wstring arguments_;
    std::wstring language_;
    std::wstring targetVersion_ = kTargetBrowserVersion;
    BOOL allowSingleSignOn_ = FALSE;
};

// A handler that reports to the view while it lives.
template <typename Interface, const IID& Iid> class SessionHandler : public ComObject<Interface, Iid> {
public:
    explicit SessionHandler(Session* session)
        : session_(session)
    {
        session_->addRef();
    }

protected:
    ~SessionHandler() override { session_->release(); }
    WebView2WebView* view() const { return session_->view; }

private:
    Session* session_;
};

class WebView2WebView final : public WebView {
public:
    explicit WebView2WebView(const WebViewOptions& options)
        : parent_(reinterpret_cast<HWND>(options.parentWindow))
        , width_(options.width)
        , height_(options.height)
        , scale_(options.scaleFactor > 0.0 ? options.scaleFactor : 1.0)
        , scripts_(options.initialScripts)
        , url_(platform::wideFromUtf8(options.url))
        , onMessage_(options.onMessage)
        , session_(new Session())
    {
        session_->view = this;
    }

    ~WebView2WebView() override
    {
        session_->view = nullptr;
        releaseAll();
        session_->release();
        if (comInitialized_)
            CoUninitialize();
    }

    WebView2WebView(const WebView2WebView&) = delete;
    WebView2WebView& operator=(const WebView2WebView&) = delete;

    void start();

    void runScript(const std::string& script) override
    {
        if (stage_ != Stage::Ready)
            return;
        const std::wstring wide = platform::wideFromUtf8(script);
        if (!wide.empty())
            webView_->ExecuteScript(wide.c_str(), nullptr);
    }

    void resize(unsigned width, unsigned height) override
    {
        width_ = width;
        height_ = height;
        placeView();
    }

    void poll() override
    {
        if (stage_ != Stage::Ready && stage_ != Stage::Failed && GetTickCount64() - startedAt_ > kCreationTimeoutMs)
            fail("no answer from the WebView2 runtime within 6 seconds", HRESULT_FROM_WIN32(ERROR_TIMEOUT));
        std::vector<std::string> arrived;
        arrived.swap(inbox_);
        for (const std::string& text : arrived) {
            if (onMessage_)
                onMessage_(text);
        }
    }

    // The drag starts in this process (platform::dragFile); nothing to hand over.
    void dragFile(const std::string&) override { }

    void environmentCreated(HRESULT result, ICoreWebView2Environment* environment);
    void controllerCreated(HRESULT result, ICoreWebView2Controller* controller);
    void scriptAdded(HRESULT result);
    void messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args);

private:
    enum class Stage { Environment, Controller, Scripts, Ready, Failed };

    void addNextScripts();
    void fail(const std::string& why, HRESULT result);
    void placeView();
    void releaseAll();

    HWND parent_;
    unsigned width_;
    unsigned height_;
    double scale_;
    std::vector<std::string> scripts_;
    std::wstring url_;
    std::function<void(const std::string&)> onMessage_;

    Session* session_;
    Stage stage_ = Stage::Environment;
    ULONGLONG startedAt_ = 0;
    std::size_t scriptsPending_ = 0;
    bool comInitialized_ = false;
    ICoreWebView2Environment* environment_ = nullptr;
    ICoreWebView2Controller* controller_ = nullptr;
    ICoreWebView2* webView_ = nullptr;
    bool messageHandlerAdded_ = false;
    bool permissionHandlerAdded_ = false;
    EventRegistrationToken messageToken_ = {};
    EventRegistrationToken permissionToken_ = {};
    std::vector<std::string> inbox_; // page messages for the next poll
};

class EnvironmentCompleted final
    : public SessionHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    using SessionHandler::SessionHandler;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) override
    {
        if (WebView2WebView* target = view())
            target->environmentCreated(result, environment);
        return S_OK;
    }
};

class ControllerCompleted final : public SessionHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                                        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
public:
    using SessionHandler::SessionHandler;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) override
    {
        if (WebView2WebView* target = view())
            target->controllerCreated(result, controller);
        else if (SUCCEEDED(result))
            closeUnused(controller); // its editor is gone: no browser window for nobody
        return S_OK;
    }
};

class ScriptAdded final : public SessionHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                                IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> {
public:
    using SessionHandler::SessionHandler;
    HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, LPCWSTR) override
    {
        if (WebView2WebView* target = view())
            target->scriptAdded(result);
        return S_OK;
    }
};

class MessageReceived final : public SessionHandler<ICoreWebView2WebMessageReceivedEventHandler,
                                                    IID_ICoreWebView2WebMessageReceivedEventHandler> {
public:
    using SessionHandler::SessionHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) override
    {
        if (WebView2WebView* target = view())
            target->messageReceived(args);
        return S_OK;
    }
};

// The page may read the clipboard without asking (pasting patterns); every other
// request gets the runtime's default handling.
class PermissionRequested final : public SessionHandler<ICoreWebView2PermissionRequestedEventHandler,
                                                        IID_ICoreWebView2PermissionRequestedEventHandler> {
public:
    using SessionHandler::SessionHandler;
    HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) override
    {
        if (view() == nullptr || args == nullptr)
            return S_OK;
        int kind = 0;
        if (SUCCEEDED(args->get_PermissionKind(&kind)) && kind == kPermissionKindClipboardRead)
            args->put_State(kPermissionStateAllow);
        return S_OK;
    }
};

void WebView2WebView::start()
{
    startedAt_ = GetTickCount64();
    if (parent_ == nullptr) {
        fail("no parent window", E_INVALIDARG);
        return;
    }
    // WebView2 needs a single-threaded apartment on the UI thread; hosts usually have one.
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comInitialized_ = SUCCEEDED(apartment);

    const std::wstring dataFolder = platform::webViewDataFolder();
    if (dataFolder.empty()) {
        fail("no folder for the web view's profile", E_FAIL);
        return;
    }
    auto* options = new EnvironmentOptions();
    auto* handler = new EnvironmentCompleted(session_);
    std::string failure;
    const HRESULT result = startEnvironmentCreation(dataFolder, options, handler, failure);
    handler->Release();
    options->Release();
    // The handler may have run already, and failed the creation itself.
    if (FAILED(result) && stage_ == Stage::Environment)
        fail(failure, result);
}

void WebView2WebView::environmentCreated(HRESULT result, ICoreWebView2Environment* environment)
{
    if (stage_ != Stage::Environment)
        return;
    if (FAILED(result) || environment == nullptr) {
        fail("the environment was not created", FAILED(result) ? result : E_POINTER);
        return;
    }
    environment_ = queried<ICoreWebView2Environment>(environment, IID_ICoreWebView2Environment);
    if (environment_ == nullptr) {
        fail("the environment has no ICoreWebView2Environment", E_NOINTERFACE);
        return;
    }
    stage_ = Stage::Controller;
    auto* handler = new ControllerCompleted(session_);
    const HRESULT started = environment_->CreateCoreWebView2Controller(parent_, handler);
    handler->Release();
    if (FAILED(started) && stage_ == Stage::Controller)
        fail("the controller could not be started", started);
}

void WebView2WebView::controllerCreated(HRESULT result, ICoreWebView2Controller* controller)
{
    if (stage_ != Stage::Controller) {
        // Late (after the time-out): nobody will show it.
        if (SUCCEEDED(result))
            closeUnused(controller);
        return;
    }
    if (FAILED(result) || controller == nullptr) {
        fail("the controller was not created", FAILED(result) ? result : E_POINTER);
        return;
    }
    controller_ = queried<ICoreWebView2Controller>(controller, IID_ICoreWebView2Controller);
    if (controller_ == nullptr) {
        fail("the controller has no ICoreWebView2Controller", E_NOINTERFACE);
        return;
    }
    const HRESULT found = controller_->get_CoreWebView2(&webView_);
    if (FAILED(found) || webView_ == nullptr) {
        webView_ = nullptr;
        fail("the controller has no web view", FAILED(found) ? found : E_POINTER);
        return;
    }
    placeView();
    controller_->put_IsVisible(TRUE);

    auto* messages = new MessageReceived(session_);
    const HRESULT listening = webView_->add_WebMessageReceived(messages, &messageToken_);
    messages->Release();
    if (FAILED(listening)) {
        fail("the page's messages cannot be received", listening);
        return;
    }
    messageHandlerAdded_ = true;
    auto* permissions = new PermissionRequested(session_);
    permissionHandlerAdded_ = SUCCEEDED(webView_->add_PermissionRequested(permissions, &permissionToken_));
    permissions->Release();

    stage_ = Stage::Scripts;
    scriptsPending_ = scripts_.size();
    addNextScripts();
}

// Adds every bridge script, in order; the page is opened once all of them are in place.
void WebView2WebView::addNextScripts()
{
    if (scripts_.empty()) {
        scriptAdded(S_OK);
        return;
    }
    for (const std::string& script : scripts_) {
        const std::wstring wide = platform::wideFromUtf8(script);
        auto* handler = new ScriptAdded(session_);
        const HRESULT result = webView_->AddScriptToExecuteOnDocumentCreated(wide.c_str(), handler);
        handler->Release();
        if (stage_ != Stage::Scripts)
            return; // a completion that ran at once failed the creation, or opened the page
        if (FAILED(result)) {
            fail("a bridge script was refused", result);
            return;
        }
    }
}

void WebView2WebView::scriptAdded(HRESULT result)
{
    if (stage_ != Stage::Scripts)
        return;
    if (FAILED(result)) {
        fail("a bridge script was not added", result);
        return;
    }
    if (scriptsPending_ > 0)
        --scriptsPending_;
    if (scriptsPending_ > 0)
        return;
    stage_ = Stage::Ready;
    const HRESULT navigated = webView_->Navigate(url_.c_str());
    if (FAILED(navigated))
        fail("the page could not be opened", navigated);
}

void WebView2WebView::messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (stage_ == Stage::Failed || args == nullptr)
        return;
    LPWSTR text = nullptr;
    const HRESULT result = args->TryGetWebMessageAsString(&text);
    // A posted value that is not a string is ignored.
    if (SUCCEEDED(result) && text != nullptr)
        inbox_.push_back(platform::utf8FromWide(text));
    if (text != nullptr)
        CoTaskMemFree(text);
}

void WebView2WebView::placeView()
{
    if (controller_ == nullptr)
        return;
    RECT bounds = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
    controller_->put_Bounds(bounds);
    // The page is laid out in logical pixels: the runtime already scales by the
    // monitor's factor, the zoom adds what the editor's own factor asks beyond that.
    controller_->put_ZoomFactor(scale_ / windowDisplayScale(parent_));
}

void WebView2WebView::fail(const std::string& why, HRESULT result)
{
    if (stage_ == Stage::Failed)
        return;
    stage_ = Stage::Failed;
    logFailure(why, result);
    releaseAll();
    inbox_.clear();
}

void WebView2WebView::releaseAll()
{
    if (webView_ != nullptr) {
        if (messageHandlerAdded_)
            webView_->remove_WebMessageReceived(messageToken_);
        if (permissionHandlerAdded_)
            webView_->remove_PermissionRequested(permissionToken_);
        messageHandlerAdded_ = permissionHandlerAdded_ = false;
        webView_->Release();
        webView_ = nullptr;
    }
    if (controller_ != nullptr) {
        controller_->Close();
        controller_->Release();
        controller_ = nullptr;
    }
    if (environment_ != nullptr) {
        environment_->Release();
        environment_ = nullptr;
    }
}

} // namespace

std::unique_ptr<WebView> createWebView(const WebViewOptions& options)
{
    auto view = std::make_unique<WebView2WebView>(options);
    view->start();
    return view;
}

} // namespace rotanova
