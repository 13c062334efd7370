#include "Vst3Editor.hpp"

#include "DpfStateBlob.hpp"

namespace rotanova::hosts {

Vst3Editor::Vst3Editor(std::unique_ptr<Vst3Plugin> plugin)
    : plugin_(std::move(plugin))
{
    frame_.onResizeRequest([this](const v3_view_rect& rect) {
        return takeSizeRequest(
            {static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top)});
    });
}

void Vst3Editor::runHostLoopOnce()
{
    runLoop_.fireTimers();
    // A granted size: the host's window has it now, and the view is told.
    if (const std::optional<AreaSize> area = takeGrantedArea(); area && view_ != nullptr) {
        v3_view_rect rect{0, 0, static_cast<int32_t>(area->width), static_cast<int32_t>(area->height)};
        v3_cpp_obj(view_)->on_size(view_, &rect);
    }
}

Vst3Editor::~Vst3Editor() { close(); }

bool Vst3Editor::open(unsigned long x11Parent, std::string& error)
{
    view_ = plugin_->createEditorView();
    if (view_ == nullptr) {
        error = "the edit controller made no editor view";
        return false;
    }
    if (v3_cpp_obj(view_)->is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_X11) != V3_OK) {
        error = "the view does not take an X11 window";
        return false;
    }
    v3_view_rect size{};
    if (v3_cpp_obj(view_)->get_size(view_, &size) != V3_OK || size.right - size.left <= 0
        || size.bottom - size.top <= 0) {
        error = "the view reports no size";
        return false;
    }
    if (v3_cpp_obj(view_)->set_frame(view_, frame_.interface()) != V3_OK) {
        error = "the view refused the host's frame";
        return false;
    }
    if (v3_cpp_obj(view_)->attached(view_, reinterpret_cast<void*>(x11Parent), V3_VIEW_PLATFORM_TYPE_X11) != V3_OK) {
        error = "the view refused to attach to the window";
        return false;
    }
    return true;
}

void Vst3Editor::automate(uint32_t index, float value)
{
    // The host plays automation to the processor in its next block and shows it to the edit
    // controller. Rotanova's component is its own edit controller, which passes a value on
    // to the editor once its processor has it.
    if (!processing_) {
        plugin_->activate(48000.0, 512);
        processing_ = true;
    }
    plugin_->setParameter(index, value);
    plugin_->setControllerParameter(index, value);
    BlockTransport stopped;
    stopped.playing = false;
    std::vector<MidiEventLine> events;
    plugin_->process(stopped, events);
}

std::string Vst3Editor::savedWindowSettings() { return readDpfStateBlob(plugin_->saveState()).states["ui"]; }

void Vst3Editor::close()
{
    if (view_ == nullptr)
        return;
    v3_cpp_obj(view_)->removed(view_);
    v3_cpp_obj(view_)->set_frame(view_, nullptr);
    v3_cpp_obj_unref(view_);
    view_ = nullptr;
}

} // namespace rotanova::hosts
