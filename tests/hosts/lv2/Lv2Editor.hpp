#pragma once
// The LV2 editor as a Linux host opens it: the plug-in's X11 UI from its bundle,
// instantiated into a host window with the URID map and options it shares with the
// plug-in, its writes delivered to the plug-in's ports, driven by its idle interface.
// Like suil, the host offers ui:resize and resizes the UI's window to the area it gives.

#include "HostedEditor.hpp"
#include "Lv2Plugin.hpp"
#include "ModuleLibrary.hpp"

#include <lv2/data-access/data-access.h>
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

    // What tests of the entry points reach: the UI's descriptor and the handle it gave
    // (null once closed), and the handle it had before closing.
    const LV2UI_Descriptor* descriptor() const { return descriptor_; }
    LV2UI_Handle handle() const { return handle_; }
    LV2UI_Handle closedHandle() const { return closedHandle_; }
    // The plug-in's MIDI output event, as a host passes it to the UI: an atom through
    // port_event on the event output port.
    void passMidiOutputToUi(uint8_t status, uint8_t data1, uint8_t data2);
    // Gives the UI instance access and data access (the plug-in's handle and extension
    // data), as hosts with in-process UIs do; call before open().
    void offerInstanceAccess() { offerInstanceAccess_ = true; }
    // The keys of the states the UI wrote to the plug-in's event input, in order.
    const std::vector<std::string>& statesWrittenToHost() const { return statesWrittenToHost_; }

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
    static int resize(LV2UI_Feature_Handle self, int width, int height);

    std::unique_ptr<Lv2Plugin> plugin_;
    ModuleLibrary library_;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Handle closedHandle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    void* display_ = nullptr; // the host's own X connection, to resize the UI's window
    LV2UI_Resize resizeFeature_{};
    LV2_Extension_Data_Feature dataAccess_{};
    bool offerInstanceAccess_ = false;
    std::vector<std::string> statesWrittenToHost_;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2_URID eventTransfer_ = 0;
    std::vector<LV2_Feature> featureStore_;
    std::vector<const LV2_Feature*> features_;
};

} // namespace rotanova::hosts
