#pragma once
// Rotanova's editor: the web window with the page built into the module. It holds the
// host's last "ui" state for the page and exports MIDI clips for it.

#include "PluginWebWindow.hpp"

#include <string>

START_NAMESPACE_DISTRHO

class RotanovaUI : public PluginWebWindow {
public:
    RotanovaUI();

protected:
    void stateChanged(const char* key, const char* value) override;
    void programLoaded(uint32_t index) override;
    void handlePluginMessage(const std::string& text) override;
    void pageStarted() override;

private:
    void showProgramValues(uint32_t index);

    std::string heldUiState;

    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RotanovaUI)
};

END_NAMESPACE_DISTRHO
