// The Linux web view: a helper process (GTK 3 + WebKitGTK) that puts its view into our
// window and talks to us over a socket pair with framed messages (HelperConnection).
// The helper lives beside the loaded module in every bundle. Everything here runs on
// the UI thread and never blocks for long.

#include "HelperConnection.hpp"
#include "HelperFrames.hpp"
#include "WebView.hpp"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace rotanova {

namespace {

constexpr char kHelperFileName[] = "rotanova-webview";

// The folder of the module this code was loaded from (the plug-in's shared object, or
// the program itself for the standalone).
std::string moduleFolder()
{
    Dl_info info{};
    link_map* module = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&moduleFolder), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) != 0
        && module != nullptr && module->l_name != nullptr && module->l_name[0] != '\0') {
        path = module->l_name;
    } else {
        char exe[4096];
        const ssize_t size = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (size > 0)
            path.assign(exe, static_cast<std::size_t>(size));
    }
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class WebKitGtkWebView : public WebView {
public:
    WebKitGtkWebView(std::unique_ptr<HelperConnection> helper, std::function<void(const std::string&)> onMessage)
        : helper_(std::move(helper))
        , onMessage_(std::move(onMessage))
    {
    }

    void send(char kind, const std::string& payload) { helper_->send(kind, payload); }

    void runScript(const std::string& script) override { helper_->send(helperframes::kRunScript, script); }

    void runParameterScript(std::uint32_t index, const std::string& script) override
    {
        helper_->sendLatest(index, helperframes::kRunScript, script);
    }

    void resize(unsigned width, unsigned height) override
    {
        helper_->send(helperframes::kResize, std::to_string(width) + " " + std::to_string(height));
    }

    void dragFile(const std::string& path) override { helper_->send(helperframes::kDragFile, path); }

    // A helper that is gone leaves the window as it is; calls then do nothing.
    void poll() override { helper_->poll(onMessage_); }

private:
    std::unique_ptr<HelperConnection> helper_;
    std::function<void(const std::string&)> onMessage_;
};

} // namespace

std::unique_ptr<WebView> createWebView(const WebViewOptions& options)
{
    const std::string folder = moduleFolder();
    if (folder.empty() || options.parentWindow == 0)
        return nullptr;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%d", static_cast<int>(options.scaleFactor * 1000.0 + 0.5));
    std::unique_ptr<HelperConnection> helper = HelperConnection::start(
        folder + "/" + kHelperFileName,
        {std::to_string(options.parentWindow), std::to_string(options.width), std::to_string(options.height), scale});
    if (!helper)
        return nullptr;

    auto view = std::make_unique<WebKitGtkWebView>(std::move(helper), options.onMessage);
    for (const std::string& script : options.initialScripts)
        view->send(helperframes::kInitialScript, script);
    view->send(helperframes::kLoad, options.url);
    return view;
}

} // namespace rotanova
