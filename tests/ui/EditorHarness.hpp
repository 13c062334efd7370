#pragma once
// One open editor as a host would drive it: the real RotanovaUI on the stand-in
// framework, its web view double, and short ways to tick it and read what it did.

#include "DistrhoUI.hpp"
#include "TestWebView.hpp"

#include <memory>
#include <string>
#include <vector>

namespace rotanova {
namespace testing {

class EditorHarness {
public:
    EditorHarness()
    {
        DISTRHO::frameworkCalls().clear();
        DISTRHO::loggedLines().clear();
        ui.reset(DISTRHO::createUI());
        tick();
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            ui->uiIdle();
    }

    TestWebView* view() const { return TestWebView::forWindow(ui->getWindow().getNativeWindowHandle()); }

    // Posts as the page would; the editor receives it on its next tick.
    void post(const std::string& text) { view()->postFromPage(text); }

    // Scripts run in the page since the last call.
    std::vector<std::string> takeScripts()
    {
        std::vector<std::string> scripts = view()->scripts;
        view()->scripts.clear();
        return scripts;
    }

    std::unique_ptr<DISTRHO::UI> ui;
};

} // namespace testing
} // namespace rotanova
