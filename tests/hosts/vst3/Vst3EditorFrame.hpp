#pragma once
// What a Linux VST3 host gives an editor view: the frame it sits in, which can be
// asked to resize it, and the host's run loop, whose timers drive the editor.

#include "Vst3HostObjects.hpp"
#include "travesty/view.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace rotanova::hosts {

class HostRunLoop {
public:
    HostRunLoop();
    v3_run_loop** interface() { return asInterface<v3_run_loop>(*this); }
    size_t timers() const { return timers_.size(); }
    // Fires every registered timer once, as the host's event loop does on each turn.
    void fireTimers();

private:
    const Vst3Table<v3_run_loop>* table_;
    std::vector<v3_timer_handler**> timers_;
    friend struct HostRunLoopFunctions;
};

class PlugFrame {
public:
    explicit PlugFrame(HostRunLoop& runLoop);
    v3_plugin_frame** interface() { return asInterface<v3_plugin_frame>(*this); }
    // Decides the view's requests for another size (true: granted, and the host calls the
    // view's on_size, inside `decide` or later); without it every request is refused.
    void onResizeRequest(std::function<bool(const v3_view_rect&)> decide) { decide_ = std::move(decide); }

private:
    const Vst3Table<v3_plugin_frame>* table_;
    HostRunLoop& runLoop_;
    std::function<bool(const v3_view_rect&)> decide_;
    friend struct PlugFrameFunctions;
};

} // namespace rotanova::hosts
