// Placeholder editor: an empty window until the web editor lands.

#include "DistrhoUI.hpp"

START_NAMESPACE_DISTRHO

class RotanovaUI : public UI {
public:
    RotanovaUI()
        : UI(DISTRHO_UI_DEFAULT_WIDTH, DISTRHO_UI_DEFAULT_HEIGHT)
    {
    }

protected:
    void parameterChanged(uint32_t, float) override {}
    void stateChanged(const char*, const char*) override {}
    void onDisplay() override {}

private:
    DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RotanovaUI)
};

UI* createUI()
{
    return new RotanovaUI();
}

END_NAMESPACE_DISTRHO
