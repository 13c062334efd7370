#pragma once
// The CLAP editor as a Linux host opens it: the plug-in's gui extension, embedded in an
// X11 window, driven by the timers it registers with the host.

#include "ClapPlugin.hpp"
#include "HostedEditor.hpp"

#include <memory>
#include <string>

namespace rotanova::hosts {

class ClapEditor : public HostedEditor {
public:
    explicit ClapEditor(std::unique_ptr<ClapPlugin> plugin);
    ~ClapEditor() override;

    HostedPlugin& plugin() override { return *plugin_; }
    bool open(unsigned long x11Parent, std::string& error) override;
    size_t timers() const override { return plugin_->timers().size(); }
    void runHostLoopOnce() override;
    void automate(uint32_t index, float value) override;
    bool loadProgram(uint32_t index) override { return plugin_->loadProgram(index); }
    std::string savedWindowSettings() override;
    void close() override;

private:
    std::unique_ptr<ClapPlugin> plugin_;
    const clap_plugin_gui_t* gui_ = nullptr;
};

} // namespace rotanova::hosts
