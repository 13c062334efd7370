#pragma once
// The objects a VST3 host hands to a plug-in, written on the C interface
// declarations (travesty): a memory stream for states, event lists, parameter
// change lists, messages with their attribute lists, the host application and a
// component handler. Each object starts with its function table pointer, which is
// what the plug-in sees.

#include "travesty/audio_processor.h"
#include "travesty/bstream.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/events.h"
#include "travesty/factory.h"
#include "travesty/host.h"
#include "travesty/message.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rotanova::hosts {

template <typename Functions> struct Vst3Table {
    v3_funknown unknown;
    Functions functions;
};

// The host object behind the `self` pointer a plug-in passes back.
template <typename Object> Object& objectOf(void* self) { return *static_cast<Object*>(self); }

// Host objects live as long as the host keeps them; counting is all the
// plug-in needs from ref and unref.
inline uint32_t V3_API keepAlive(void*) { return 1; }

template <const v3_tuid& Iid> v3_result V3_API queryInterface(void* self, const v3_tuid iid, void** object)
{
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, Iid)) {
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

template <const v3_tuid& Iid> constexpr v3_funknown unknownFunctions()
{
    return v3_funknown{queryInterface<Iid>, keepAlive, keepAlive};
}

// The plug-in's view of a host object: a pointer to its table pointer.
template <typename Interface, typename Object> Interface** asInterface(Object& object)
{
    return reinterpret_cast<Interface**>(&object);
}

class MemoryStream {
public:
    MemoryStream();
    explicit MemoryStream(std::string bytes);
    v3_bstream** interface() { return asInterface<v3_bstream>(*this); }
    const std::string& bytes() const { return bytes_; }

private:
    const Vst3Table<v3_bstream>* table_;
    std::string bytes_;
    size_t position_ = 0;
    friend struct MemoryStreamFunctions;
};

class EventList {
public:
    EventList();
    v3_event_list** interface() { return asInterface<v3_event_list>(*this); }
    const std::vector<v3_event>& events() const { return events_; }
    void add(const v3_event& event) { events_.push_back(event); }
    void clear() { events_.clear(); }

private:
    const Vst3Table<v3_event_list>* table_;
    std::vector<v3_event> events_;
    friend struct EventListFunctions;
};

class ParamValueQueue {
public:
    explicit ParamValueQueue(v3_param_id id);
    v3_param_value_queue** interface() { return asInterface<v3_param_value_queue>(*this); }
    v3_param_id id() const { return id_; }
    struct Point {
        int32_t offset;
        double value;
    };
    const std::vector<Point>& points() const { return points_; }
    void add(int32_t offset, double value) { points_.push_back({offset, value}); }

private:
    const Vst3Table<v3_param_value_queue>* table_;
    v3_param_id id_;
    std::vector<Point> points_;
    friend struct ParamValueQueueFunctions;
};

class ParamChanges {
public:
    ParamChanges();
    v3_param_changes** interface() { return asInterface<v3_param_changes>(*this); }
    ParamValueQueue& queueFor(v3_param_id id);
    const std::deque<ParamValueQueue>& queues() const { return queues_; }
    void clear() { queues_.clear(); }

private:
    const Vst3Table<v3_param_changes>* table_;
    std::deque<ParamValueQueue> queues_; // a deque keeps the queues where they are
    friend struct ParamChangesFunctions;
};

// The attributes of one message, kept as the plug-in sets them.
class HostAttributeList {
public:
    HostAttributeList();
    v3_attribute_list** interface() { return asInterface<v3_attribute_list>(*this); }

private:
    const Vst3Table<v3_attribute_list>* table_;
    std::map<std::string, int64_t> integers_;
    std::map<std::string, double> reals_;
    std::map<std::string, std::vector<int16_t>> strings_; // with their terminating 0
    std::map<std::string, std::string> binaries_;
    friend struct HostAttributeListFunctions;
};

// A message the plug-in's halves send each other (the editor and the processor);
// made by the host on request, counted, and gone with the last reference.
class HostMessage {
public:
    static v3_message** create();

private:
    HostMessage();
    const Vst3Table<v3_message>* table_;
    std::atomic<uint32_t> references_{1};
    std::string id_;
    HostAttributeList attributes_;
    friend struct HostMessageFunctions;
};

// The host context given to the factory and to both halves of the plug-in. It makes
// the messages that the editor and the processor exchange.
class HostApplication {
public:
    HostApplication();
    v3_funknown** context() { return asInterface<v3_funknown>(*this); }

private:
    const Vst3Table<v3_host_application>* table_;
    friend struct HostApplicationFunctions;
};

class ComponentHandler {
public:
    ComponentHandler();
    v3_component_handler** interface() { return asInterface<v3_component_handler>(*this); }
    int restartRequests() const { return restartRequests_; }

    // The edits the edit controller performed (its editor's changes, normalised), which
    // a host hands the processor with its next block; taken out in their order.
    std::vector<std::pair<v3_param_id, double>> takePerformedEdits()
    {
        std::vector<std::pair<v3_param_id, double>> edits;
        edits.swap(performedEdits_);
        return edits;
    }

private:
    const Vst3Table<v3_component_handler>* table_;
    int restartRequests_ = 0;
    std::vector<std::pair<v3_param_id, double>> performedEdits_;
    friend struct ComponentHandlerFunctions;
};

std::string utf16ToUtf8(const int16_t* text, size_t capacity);

} // namespace rotanova::hosts
