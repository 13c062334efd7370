#pragma once
// The VST3 editor as a Linux host opens it: a view from the edit controller, given the
// host's frame (whose run loop drives the editor's timer) and attached to an X11 window.

#include "HostedEditor.hpp"
#include "Vst3EditorFrame.hpp"
#include "Vst3Plugin.hpp"

#include <memory>
#include <string>

namespace rotanova::hosts {

class Vst3Editor : public HostedEditor {
public:
    explicit Vst3Editor(std::unique_ptr<Vst3Plugin> plugin);
    ~Vst3Editor() override;

    HostedPlugin& plugin() override { return *plugin_; }
    bool open(unsigned long x11Parent, std::string& error) override;
    size_t timers() const override { return runLoop_.timers(); }
    void runHostLoopOnce() override;
    void automate(uint32_t index, float value) override;
    bool loadProgram(uint32_t index) override { return plugin_->loadProgram(index); }
    std::string savedWindowSettings() override;
    void close() override;

private:
    std::unique_ptr<Vst3Plugin> plugin_;
    HostRunLoop runLoop_;
    PlugFrame frame_{runLoop_};
    v3_plugin_view** view_ = nullptr;
    bool processing_ = false;
};

} // namespace rotanova::hosts
