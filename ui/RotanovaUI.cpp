#include "RotanovaUI.hpp"

#include "Base64.hpp"
#include "ClipExport.hpp"
#include "EditorPage.hpp"
#include "platform/Platform.hpp"
#include "webview/WebView.hpp"

START_NAMESPACE_DISTRHO

namespace {

// The plug-in's parameters: swing, channel, playhead, running and six for each of 16 rings.
constexpr uint32_t kParameterCount = 100;

} // namespace

RotanovaUI::RotanovaUI()
    : PluginWebWindow(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT, kParameterCount, rotanova::editorPageUrl())
{
}

void RotanovaUI::stateChanged(const char* key, const char* value)
{
    if (key == nullptr || std::string(key) != "ui")
        return;
    heldUiState = value != nullptr ? value : "";
    if (isPageReady())
        callPageStateChanged("ui", heldUiState);
}

void RotanovaUI::pageStarted()
{
    if (!heldUiState.empty())
        callPageStateChanged("ui", heldUiState);
    sendWindowEvent("windowStart", "1");
}

void RotanovaUI::handlePluginMessage(const std::string& text)
{
    const std::size_t blank = text.find(' ');
    const std::string command = text.substr(0, blank);
    const std::string argument = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    if (command != "dragfile" && command != "savefile")
        return;

    const std::size_t bar = argument.find('|');
    if (bar == std::string::npos)
        return;
    const std::string name = argument.substr(0, bar);
    if (rotanova::clipNameForbidden(name))
        return;
    const std::string bytes = rotanova::base64Decode(argument.data() + bar + 1, argument.size() - bar - 1);

    if (command == "dragfile") {
        const std::string path = rotanova::writeDragClipFile(name, bytes);
        if (!path.empty() && !rotanova::platform::dragFile(path) && webView() != nullptr)
            webView()->dragFile(path);
        return;
    }
    const std::string path = rotanova::saveClipFile(name, bytes);
    sendWindowEvent("windowSaved", path.empty() ? "!Could not save " + name : path);
}

UI* createUI()
{
    return new RotanovaUI();
}

END_NAMESPACE_DISTRHO
