#pragma once
// The LV2 editor as a Linux host opens it: the plug-in's X11 UI from its bundle,
// instantiated into a host window with the URID map and options it shares with the
// plug-in, its writes delivered to the plug-in's ports, driven by its idle interface.

#include "HostedEditor.hpp"
#include "Lv2Plugin.hpp"
#include "ModuleLibrary.hpp"

#include <lv2/ui/ui.h>

#include <memory>
#include <string>
#include <vector>

namespace rotanova::hosts {

class Lv2Editor : public HostedEditor {
public:
    explicit Lv2Editor(std::unique_ptr<Lv2Plugin> plugin);
    ~Lv2Editor() override;

    HostedPlugin& plugin() override { return *plugin_; }
    bool open(unsigned long x11Parent, std::string& error) override;
    // LV2 has no timers: the host calls the UI's idle function instead.
    size_t timers() const override { return idle_ != nullptr ? 1 : 0; }
    void runHostLoopOnce() override;
    void automate(uint32_t index, float value) override;
    bool loadProgram(uint32_t index) override;
    std::string savedWindowSettings() override;
    void close() override;

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);

    std::unique_ptr<Lv2Plugin> plugin_;
    ModuleLibrary library_;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2_URID eventTransfer_ = 0;
    std::vector<LV2_Feature> featureStore_;
    std::vector<const LV2_Feature*> features_;
};

} // namespace rotanova::hosts
