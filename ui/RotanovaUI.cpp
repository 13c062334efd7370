#include "RotanovaUI.hpp"

#include "Base64.hpp"
#include "ClipExport.hpp"
#include "EditorPage.hpp"
#include "FactoryPrograms.hpp"
#include "ParameterLayout.hpp"
#include "platform/Platform.hpp"
#include "webview/WebView.hpp"

START_NAMESPACE_DISTRHO

namespace {

using rotanova::kParameterCount;

// The factory program whose "ui" state this is, if any.
const rotanova::FactoryProgram* programWithUiState(const std::string& value, uint32_t& index)
{
    for (index = 0; index < rotanova::factoryProgramCount(); ++index) {
        const rotanova::FactoryProgram* program = rotanova::factoryProgram(index);
        if (value == program->uiState)
            return program;
    }
    return nullptr;
}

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
    if (!isPageReady())
        return;
    // A host that applies a factory preset (LV2) hands over its states and parameters in
    // no set order. The page takes the host's parameter values over its own settings, so it
    // gets the program's values first: old ones would be laid on the preset's rings.
    uint32_t program = 0;
    if (programWithUiState(heldUiState, program) != nullptr)
        showProgramValues(program);
    callPageStateChanged("ui", heldUiState);
}

// The host loaded a factory program into the plug-in: the page shows it as if the user had
// chosen the preset there. While the page starts, the states and parameters the framework
// sends next already hold the program.
void RotanovaUI::programLoaded(uint32_t index)
{
    const rotanova::FactoryProgram* program = rotanova::factoryProgram(index);
    if (program == nullptr || !isPageReady())
        return;
    heldUiState = program->uiState;
    showProgramValues(index);
    callPageStateChanged("ui", heldUiState);
}

// The framework does not pass a program's parameter values on to the editor.
void RotanovaUI::showProgramValues(uint32_t index)
{
    const rotanova::FactoryProgram* program = rotanova::factoryProgram(index);
    for (uint32_t parameter = 0; program != nullptr && parameter < kParameterCount; ++parameter) {
        if (parameter != rotanova::kParamPlayhead && parameter != rotanova::kParamRunning)
            parameterChanged(parameter, program->parameterValues[parameter]);
    }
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

UI* createUI() { return new RotanovaUI(); }

END_NAMESPACE_DISTRHO
