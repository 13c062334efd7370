#pragma once
// An editor window that is entirely a web page: a DPF top-level widget that draws
// nothing itself and is covered by a web view. It places the bridge scripts in the
// page, carries the page's framework messages (parameters, states, notes) to the
// plug-in, queues the page's own "plugin" messages for its idle tick, and calls the
// page's parameterChanged and stateChanged.

#include "DistrhoUI.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace rotanova {
class WebView;
}

START_NAMESPACE_DISTRHO

class PluginWebWindow : public UI {
public:
    static constexpr uint32_t kCachedParameters = 512;
    static constexpr uint32_t kResendTickInterval = 20;
    static constexpr uint32_t kResendPassCount = 4;

    // parameterCount: indices from the page at or above it are refused, since some
    // hosts' bindings would index past their port tables with them.
    PluginWebWindow(uint width, uint height, uint32_t parameterCount, std::string pageUrl);
    ~PluginWebWindow() override;

protected:
    void parameterChanged(uint32_t index, float value) override;
    void sampleRateChanged(double newSampleRate) override;
    void uiIdle() override;
    void onResize(const ResizeEvent& event) override;
    void onDisplay() override { }

    // A "plugin" message that the window's own table does not handle.
    virtual void handlePluginMessage(const std::string& text) = 0;
    // Runs after "hello" has made the page ready.
    virtual void pageStarted() { }

    // Calls into the page; each does nothing while there is no web view.
    void runPageScript(const std::string& script);
    void callPageStateChanged(const std::string& key, const std::string& value);
    // An event: its text travels as base64.
    void sendWindowEvent(const std::string& name, const std::string& text);

    bool isPageReady() const noexcept { return pageReady_; }
    rotanova::WebView* webView() const noexcept { return webView_.get(); }

private:
    std::uintptr_t windowHandle() const;
    void openWebView();
    void takePageMessage(const std::string& text);
    void dispatchPluginMessage(const std::string& text);
    void applySizeRequest(const std::string& arguments);
    void storeEntry(const std::string& arguments);
    void openMakerLink(const std::string& address);
    void startPage();
    void resendParameters();
    void sendCachedParameters();

    bool pageReady_ = false;
    float parameterCacheValues_[kCachedParameters] = {};
    uint8_t parameterCacheSeen_[kCachedParameters] = {};
    uint32_t resendTicks_ = 0;
    uint32_t resendPasses_ = 0;

    const uint32_t parameterCount_;
    const std::string pageUrl_;
    bool webViewTried_ = false;
    std::unique_ptr<rotanova::WebView> webView_;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginWebWindow)
};

END_NAMESPACE_DISTRHO
