/*
 * Gives a plug-in's view two host objects, each a static function table over a C++ object. The
 * view queries the frame for the run loop and registers timer handlers there; the host then calls
 * fireTimers to run them. Resize requests go from the frame to the host's callback, whose answer
 * becomes the result.
 */
#include "Vst3EditorFrame.hpp"

#include <algorithm>

namespace rotanova::hosts {

struct HostRunLoopFunctions {
    static v3_result V3_API addHandler(void*, v3_event_handler**, int) { return V3_NOT_IMPLEMENTED; }
    static v3_result V3_API removeHandler(void*, v3_event_handler**) { return V3_NOT_IMPLEMENTED; }
    // The interval is ignored: a handler runs at each fireTimers call. One added twice runs twice
    // per call and needs two removals.
    static v3_result V3_API addTimer(void* self, v3_timer_handler** handler, uint64_t)
    {
        if (handler == nullptr)
            return V3_INVALID_ARG;
        objectOf<HostRunLoop>(self).timers_.push_back(handler);
        return V3_OK;
    }
    static v3_result V3_API removeTimer(void* self, v3_timer_handler** handler)
    {
        auto& timers = objectOf<HostRunLoop>(self).timers_;
        const auto found = std::find(timers.begin(), timers.end(), handler);
        if (found == timers.end())
            return V3_INVALID_ARG;
        timers.erase(found);
        return V3_OK;
    }
    static constexpr Vst3Table<v3_run_loop> table{unknownFunctions<v3_run_loop_iid>(),
                                                  {addHandler, removeHandler, addTimer, removeTimer}};
};

HostRunLoop::HostRunLoop()
    : table_(&HostRunLoopFunctions::table)
{
}

void HostRunLoop::fireTimers()
{
    // A timer may remove itself while it runs: fire a copy of the list.
    const std::vector<v3_timer_handler**> due = timers_;
    // The check against the live list skips a handler that an earlier one removed in this pass. A
    // handler added meanwhile waits for the next call.
    for (v3_timer_handler** handler : due)
        if (std::find(timers_.begin(), timers_.end(), handler) != timers_.end())
            v3_cpp_obj(handler)->on_timer(handler);
}

struct PlugFrameFunctions {
    static v3_result V3_API query(void* self, const v3_tuid iid, void** object)
    {
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_frame_iid)) {
            *object = self;
            return V3_OK;
        }
        if (v3_tuid_match(iid, v3_run_loop_iid)) {
            *object = objectOf<PlugFrame>(self).runLoop_.interface();
            return V3_OK;
        }
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static v3_result V3_API resize(void* self, v3_plugin_view**, v3_view_rect* rect)
    {
        if (rect == nullptr)
            return V3_INVALID_ARG;
        PlugFrame& frame = objectOf<PlugFrame>(self);
        // Without a callback the request is refused with V3_FALSE.
        return frame.decide_ && frame.decide_(*rect) ? V3_OK : V3_FALSE;
    }
    static constexpr Vst3Table<v3_plugin_frame> table{{query, keepAlive, keepAlive}, {resize}};
};

// Keeps a reference, so the run loop must outlive the frame.
PlugFrame::PlugFrame(HostRunLoop& runLoop)
    : table_(&PlugFrameFunctions::table)
    , runLoop_(runLoop)
{
}

} // namespace rotanova::hosts
