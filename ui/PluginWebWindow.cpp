#include "PluginWebWindow.hpp"

#include "Base64.hpp"
#include "HostSizeRequests.hpp"
#include "MakerLink.hpp"
#include "PageCalls.hpp"
#include "PluginMessageQueue.hpp"
#include "SizeRequest.hpp"
#include "WindowStorage.hpp"
#include "platform/Platform.hpp"
#include "webview/WebView.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

START_NAMESPACE_DISTRHO

namespace {

constexpr char kMakerSitePrefix[] = ROTANOVA_MAKER_SITE;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Decimal digits only, fitting 32 bits; advances `position` past them.
bool readIndex(const std::string& text, std::size_t& position, uint32_t& index)
{
    const char* const begin = text.data() + position;
    const char* const end = text.data() + text.size();
    if (begin == end || *begin < '0' || *begin > '9')
        return false;
    const std::from_chars_result result = std::from_chars(begin, end, index);
    if (result.ec != std::errc())
        return false;
    position += static_cast<std::size_t>(result.ptr - begin);
    return true;
}

bool readBlank(const std::string& text, std::size_t& position)
{
    if (position >= text.size() || text[position] != ' ')
        return false;
    ++position;
    return true;
}

// The page's text as a log line may show it: one line (control characters as "?")
// and at most 120 bytes, so a message can neither forge log lines nor flood the log.
std::string loggable(const std::string& text)
{
    constexpr std::size_t kShown = 120;
    std::string shown = text.substr(0, kShown);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return text.size() > kShown ? shown + "..." : shown;
}

void logMalformed(const std::string& text) { d_stderr("UI received malformed message '%s'", loggable(text).c_str()); }

} // namespace

PluginWebWindow::PluginWebWindow(uint width, uint height, uint32_t parameterCount, std::string pageUrl)
    : UI(width, height)
    , parameterCount_(parameterCount)
    , pageUrl_(std::move(pageUrl))
{
    // The size is asked in logical pixels; the window is measured in native ones.
    const double scale = getScaleFactor();
    if (scale != 1.0 && scale > 0.0)
        setSize(static_cast<uint>(width * scale), static_cast<uint>(height * scale));
    // The framework has made the window already: the web view starts now rather than on
    // the first idle tick, since the page takes its time to appear. (Its messages are
    // read on idle ticks, once the editor is fully built.)
    if (windowHandle() != 0)
        openWebView();
}

PluginWebWindow::~PluginWebWindow()
{
    webView_.reset();
    // Messages of a closed window would otherwise wait forever, and a later window
    // that happened to get the same native handle would receive them.
    rotanova::PluginMessageQueue::instance().take(windowHandle());
}

std::uintptr_t PluginWebWindow::windowHandle() const { return getWindow().getNativeWindowHandle(); }

void PluginWebWindow::openWebView()
{
    webViewTried_ = true;
    rotanova::WebViewOptions options;
    options.parentWindow = windowHandle();
    options.width = getWidth();
    options.height = getHeight();
    options.scaleFactor = getScaleFactor() > 0.0 ? getScaleFactor() : 1.0;
    options.initialScripts = rotanova::pageBridgeScripts();
    options.initialScripts.push_back(rotanova::platformScript(rotanova::platform::name()));
    options.initialScripts.push_back(rotanova::windowStorageScript(
        rotanova::formatWindowStorage(rotanova::loadWindowStorage(rotanova::platform::userSettingsFolder()))));
    options.url = pageUrl_;
    options.onMessage = [this](const std::string& text) { takePageMessage(text); };
    webView_ = rotanova::createWebView(options);
    if (!webView_)
        d_stderr("Rotanova: the web view could not be created; the editor stays empty");
}

void PluginWebWindow::runPageScript(const std::string& script)
{
    if (webView_)
        webView_->runScript(script);
}

void PluginWebWindow::callPageStateChanged(const std::string& key, const std::string& value)
{
    runPageScript(rotanova::stateChangedCall(key, value));
}

void PluginWebWindow::sendWindowEvent(const std::string& name, const std::string& text)
{
    callPageStateChanged(name, rotanova::base64Encode(text));
}

void PluginWebWindow::parameterChanged(uint32_t index, float value)
{
    if (index < kCachedParameters) {
        parameterCacheValues_[index] = value;
        parameterCacheSeen_[index] = 1;
    }
    if (webView_)
        webView_->runParameterScript(index, rotanova::parameterChangedCall(index, value));
}

void PluginWebWindow::sampleRateChanged(double newSampleRate)
{
    runPageScript(rotanova::sampleRateChangedCall(newSampleRate));
}

void PluginWebWindow::onResize(const ResizeEvent& event)
{
    UI::onResize(event);
    if (webView_)
        webView_->resize(getWidth(), getHeight());
}

void PluginWebWindow::takePageMessage(const std::string& text)
{
    if (startsWith(text, "plugin ")) {
        rotanova::PluginMessageQueue::instance().push(windowHandle(), text.substr(7));
        return;
    }

    std::size_t position = 0;
    uint32_t index = 0;
    if (startsWith(text, "setparam ")) {
        position = 9;
        double value = 0;
        if (!readIndex(text, position, index) || !readBlank(text, position) || index >= parameterCount_) {
            logMalformed(text);
            return;
        }
        const std::from_chars_result result = std::from_chars(text.data() + position, text.data() + text.size(), value);
        // Beyond the float range the conversion below would be undefined (and a host
        // would get infinity).
        if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            logMalformed(text);
            return;
        }
        setParameterValue(index, static_cast<float>(value));
    } else if (startsWith(text, "editparam ")) {
        position = 10;
        if (!readIndex(text, position, index) || !readBlank(text, position) || index >= parameterCount_) {
            logMalformed(text);
            return;
        }
        editParameter(index, text.compare(position, std::string::npos, "0") != 0);
    } else if (startsWith(text, "setstate ")) {
        const std::size_t blank = text.find(' ', 9);
        if (blank == std::string::npos || blank == 9) {
            logMalformed(text);
            return;
        }
        setState(text.substr(9, blank - 9).c_str(), text.c_str() + blank + 1);
    } else if (startsWith(text, "reqstatefile ")) {
        if (text.size() == 13) {
            logMalformed(text);
            return;
        }
        requestStateFile(text.c_str() + 13);
    } else if (startsWith(text, "sendnote ")) {
        position = 9;
        uint32_t numbers[3] = {};
        for (int i = 0; i < 3; ++i) {
            if ((i > 0 && !readBlank(text, position)) || !readIndex(text, position, numbers[i])) {
                logMalformed(text);
                return;
            }
        }
        if (numbers[0] > 15 || numbers[1] > 127 || numbers[2] > 127) {
            logMalformed(text);
            return;
        }
        sendNote(static_cast<uint8_t>(numbers[0]), static_cast<uint8_t>(numbers[1]), static_cast<uint8_t>(numbers[2]));
    } else {
        d_stderr("UI received unknown message '%s'", loggable(text).c_str());
    }
}

void PluginWebWindow::uiIdle()
{
    if (!webViewTried_)
        openWebView();
    if (webView_)
        webView_->poll();

    // Messages posted while these are handled wait for the next tick.
    for (const std::string& text : rotanova::PluginMessageQueue::instance().take(windowHandle()))
        dispatchPluginMessage(text);

    resendParameters();
}

void PluginWebWindow::resendParameters()
{
    if (resendPasses_ >= kResendPassCount)
        return;
    if (++resendTicks_ < kResendTickInterval)
        return;
    resendTicks_ = 0;
    ++resendPasses_;
    sendCachedParameters();
}

void PluginWebWindow::sendCachedParameters()
{
    for (uint32_t index = 0; index < kCachedParameters; ++index) {
        if (parameterCacheSeen_[index] && webView_)
            webView_->runParameterScript(index, rotanova::parameterChangedCall(index, parameterCacheValues_[index]));
    }
}

void PluginWebWindow::dispatchPluginMessage(const std::string& text)
{
    if (startsWith(text, "size "))
        applySizeRequest(text.substr(5));
    else if (startsWith(text, "store "))
        storeEntry(text.substr(6));
    else if (startsWith(text, "open "))
        openMakerLink(text.substr(5));
    else if (text == "hello")
        startPage();
    else
        handlePluginMessage(text);
}

void PluginWebWindow::applySizeRequest(const std::string& arguments)
{
    const std::optional<rotanova::WindowSize> size = rotanova::sizeForRequest(arguments, {getWidth(), getHeight()});
    if (!size)
        return;
    // A window whose size is its host's waits for the host's answer (onResize); the
    // framework resizes the others and tells their hosts.
    if (!rotanova::HostSizeRequests::instance().ask(windowHandle(), size->width, size->height))
        setSize(size->width, size->height);
}

void PluginWebWindow::storeEntry(const std::string& arguments)
{
    const std::size_t bar = arguments.find('|');
    if (bar == std::string::npos)
        return;
    rotanova::storeWindowEntry(rotanova::platform::userSettingsFolder(), arguments.substr(0, bar),
                               arguments.substr(bar + 1));
}

void PluginWebWindow::openMakerLink(const std::string& address)
{
    if (rotanova::isOpenableMakerLink(address, kMakerSitePrefix))
        rotanova::platform::openLink(address);
}

void PluginWebWindow::startPage()
{
    const rotanova::WindowStorage storage = rotanova::loadWindowStorage(rotanova::platform::userSettingsFolder());
    sendWindowEvent("windowStorage", rotanova::formatWindowStorage(storage));
    // A page that took longer to load than the resend passes last (seconds on a loaded
    // machine) would otherwise never hear the values the host set before it loaded: it
    // gets them all now, before the start signal, from which on it follows the host.
    sendCachedParameters();
    pageReady_ = true;
    pageStarted();
}

END_NAMESPACE_DISTRHO
