/*
 * Opens the plug-in's gui extension inside a given X11 window and plays the host's main loop for
 * it. open() creates, measures, parents and shows the editor in that order, stopping with a
 * message at the first step that fails; runHostLoopOnce() then fires timers, answers a callback
 * request and applies a granted size. gui_ ties these together: it is set once the editor exists
 * and tells close() whether there is one to destroy.
 */
#include "ClapEditor.hpp"

#include "DpfStateBlob.hpp"

#include <vector>

namespace rotanova::hosts {

ClapEditor::ClapEditor(std::unique_ptr<ClapPlugin> plugin)
    : plugin_(std::move(plugin))
{
    // The return value goes back to the plug-in as the answer to its resize request; the new size
    // itself is applied later, when runHostLoopOnce() takes the granted area.
    plugin_->onResizeRequest([this](uint32_t width, uint32_t height) { return takeSizeRequest({width, height}); });
}

ClapEditor::~ClapEditor() { close(); }

bool ClapEditor::open(unsigned long x11Parent, std::string& error)
{
    const clap_plugin_t* record = plugin_->record();
    const auto* gui = plugin_->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (gui == nullptr) {
        error = "the plug-in has no gui extension";
        return false;
    }
    if (!gui->is_api_supported(record, CLAP_WINDOW_API_X11, false)) {
        error = "the editor does not embed in an X11 window";
        return false;
    }
    if (!gui->create(record, CLAP_WINDOW_API_X11, false)) {
        error = "the editor was not created";
        return false;
    }
    // Set before the remaining steps can fail, so that close() also destroys an editor that was
    // created but never shown.
    gui_ = gui;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!gui->get_size(record, &width, &height) || width == 0 || height == 0) {
        error = "the editor reports no size";
        return false;
    }
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = x11Parent;
    if (!gui->set_parent(record, &window)) {
        error = "the editor refused the host's window";
        return false;
    }
    if (!gui->show(record)) {
        error = "the editor did not show";
        return false;
    }
    return true;
}

void ClapEditor::runHostLoopOnce()
{
    const clap_plugin_t* record = plugin_->record();
    if (const auto* timer = plugin_->extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT)) {
        // A timer may go away while another runs: fire a copy of the list.
        const std::vector<clap_id> due = plugin_->timers();
        for (clap_id id : due)
            timer->on_timer(record, id);
    }
    if (plugin_->takeCallbackRequest())
        record->on_main_thread(record);
    // A granted size: the host's window has it now, and the editor is told.
    if (const std::optional<AreaSize> area = takeGrantedArea(); area && gui_ != nullptr)
        gui_->set_size(record, area->width, area->height);
}

void ClapEditor::automate(uint32_t index, float value)
{
    // CLAP hands automation to the processor in its next block; the editor hears it from there.
    plugin_->setParameter(index, value);
    // The change is only queued until a block runs, so one stopped block delivers it; the events
    // that block returns are dropped.
    BlockTransport stopped;
    stopped.playing = false;
    std::vector<MidiEventLine> events;
    plugin_->process(stopped, events);
}

std::string ClapEditor::savedWindowSettings() { return readDpfStateBlob(plugin_->saveState()).states["ui"]; }

void ClapEditor::close()
{
    // The destructor calls this again after an explicit close(), and the second call must find
    // nothing to do.
    if (gui_ == nullptr)
        return;
    gui_->hide(plugin_->record());
    gui_->destroy(plugin_->record());
    gui_ = nullptr;
}

} // namespace rotanova::hosts
