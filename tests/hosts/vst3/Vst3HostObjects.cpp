/*
 * Implements the host side of the VST3 C interfaces: every object starts with a pointer to a
 * constant function table, so the plug-in's `self` is the object's own address and objectOf turns
 * it back with a cast. Calls from the plug-in land in the static functions of the matching
 * Functions struct, which work on the same private containers that the C++ accessors read. Table
 * entries are positional, so their order must match the C declarations. Only HostMessage is really
 * reference-counted; the other objects use keepAlive and belong to whoever declared them. Failures
 * are reported by result codes or null pointers.
 */
#include "Vst3HostObjects.hpp"

#include <algorithm>
#include <cstring>

namespace rotanova::hosts {

// ---- MemoryStream ------------------------------------------------------------------------------

struct MemoryStreamFunctions {
    // Running out of bytes is no error: the call still returns V3_OK and tells the shortfall
    // through `done`. With 10 bytes stored and the position at 8, a request for 4 copies 2.
    static v3_result V3_API read(void* self, void* buffer, int32_t size, int32_t* done)
    {
        MemoryStream& s = objectOf<MemoryStream>(self);
        // The subtraction is unsigned and relies on position_ never passing the size, which seek
        // and write keep true. A zero or negative size reads nothing.
        const size_t count = size > 0 ? std::min<size_t>(size, s.bytes_.size() - s.position_) : 0;
        std::memcpy(buffer, s.bytes_.data() + s.position_, count);
        s.position_ += count;
        if (done != nullptr)
            *done = static_cast<int32_t>(count);
        return V3_OK;
    }
    // Overwrites from the current position and grows the buffer only by what runs past its end:
    // writing 4 bytes at position 8 of 10 leaves 12.
    static v3_result V3_API write(void* self, void* buffer, int32_t size, int32_t* done)
    {
        MemoryStream& s = objectOf<MemoryStream>(self);
        // Must come before the arithmetic below, where a negative size would convert to a huge
        // unsigned value.
        if (size < 0)
            return V3_INVALID_ARG;
        if (s.position_ + size > s.bytes_.size())
            s.bytes_.resize(s.position_ + size);
        std::memcpy(&s.bytes_[s.position_], buffer, size);
        s.position_ += size;
        if (done != nullptr)
            *done = size;
        return V3_OK;
    }
    static v3_result V3_API seek(void* self, int64_t offset, int32_t mode, int64_t* result)
    {
        MemoryStream& s = objectOf<MemoryStream>(self);
        // A mode that is neither V3_SEEK_SET nor V3_SEEK_CUR counts from the end.
        int64_t base = mode == V3_SEEK_SET ? 0
            : mode == V3_SEEK_CUR          ? static_cast<int64_t>(s.position_)
                                           : static_cast<int64_t>(s.bytes_.size());
        const int64_t target = base + offset;
        // The end itself is a valid position, for appending, but nothing beyond it is. A refused
        // seek leaves the position as it was.
        if (target < 0 || target > static_cast<int64_t>(s.bytes_.size()))
            return V3_INVALID_ARG;
        s.position_ = static_cast<size_t>(target);
        if (result != nullptr)
            *result = target;
        return V3_OK;
    }
    static v3_result V3_API tell(void* self, int64_t* position)
    {
        *position = static_cast<int64_t>(objectOf<MemoryStream>(self).position_);
        return V3_OK;
    }
    static constexpr Vst3Table<v3_bstream> table{unknownFunctions<v3_bstream_iid>(), {read, write, seek, tell}};
};

MemoryStream::MemoryStream()
    : table_(&MemoryStreamFunctions::table)
{
}

MemoryStream::MemoryStream(std::string bytes)
    : table_(&MemoryStreamFunctions::table)
    , bytes_(std::move(bytes))
{
}

// ---- EventList ---------------------------------------------------------------------------------

struct EventListFunctions {
    static uint32_t V3_API count(void* self) { return static_cast<uint32_t>(objectOf<EventList>(self).events_.size()); }
    static v3_result V3_API get(void* self, int32_t index, v3_event* event)
    {
        EventList& list = objectOf<EventList>(self);
        // The sign is tested first, since a negative index cast to size_t would become a large
        // number.
        if (index < 0 || static_cast<size_t>(index) >= list.events_.size())
            return V3_INVALID_ARG;
        *event = list.events_[index];
        return V3_OK;
    }
    // Stores a copy of the event structure, in call order; nothing is sorted by time.
    static v3_result V3_API add(void* self, v3_event* event)
    {
        objectOf<EventList>(self).events_.push_back(*event);
        return V3_OK;
    }
    static constexpr Vst3Table<v3_event_list> table{unknownFunctions<v3_event_list_iid>(), {count, get, add}};
};

EventList::EventList()
    : table_(&EventListFunctions::table)
{
}

// ---- ParamValueQueue and ParamChanges ----------------------------------------------------------

struct ParamValueQueueFunctions {
    static v3_param_id V3_API id(void* self) { return objectOf<ParamValueQueue>(self).id_; }
    static int32_t V3_API count(void* self)
    {
        return static_cast<int32_t>(objectOf<ParamValueQueue>(self).points_.size());
    }
    static v3_result V3_API get(void* self, int32_t index, int32_t* offset, double* value)
    {
        ParamValueQueue& q = objectOf<ParamValueQueue>(self);
        if (index < 0 || static_cast<size_t>(index) >= q.points_.size())
            return V3_INVALID_ARG;
        *offset = q.points_[index].offset;
        *value = q.points_[index].value;
        return V3_OK;
    }
    // Points are appended as they come, neither sorted by offset nor merged, so the new point's
    // index is the last one.
    static v3_result V3_API add(void* self, int32_t offset, double value, int32_t* index)
    {
        ParamValueQueue& q = objectOf<ParamValueQueue>(self);
        q.points_.push_back({offset, value});
        if (index != nullptr)
            *index = static_cast<int32_t>(q.points_.size() - 1);
        return V3_OK;
    }
    static constexpr Vst3Table<v3_param_value_queue> table{unknownFunctions<v3_param_value_queue_iid>(),
                                                           {id, count, get, add}};
};

ParamValueQueue::ParamValueQueue(v3_param_id id)
    : table_(&ParamValueQueueFunctions::table)
    , id_(id)
{
}

struct ParamChangesFunctions {
    static int32_t V3_API count(void* self)
    {
        return static_cast<int32_t>(objectOf<ParamChanges>(self).queues_.size());
    }
    static v3_param_value_queue** V3_API get(void* self, int32_t index)
    {
        ParamChanges& c = objectOf<ParamChanges>(self);
        if (index < 0 || static_cast<size_t>(index) >= c.queues_.size())
            return nullptr;
        return c.queues_[index].interface();
    }
    // Asking twice for the same parameter gives the same queue, so an id never has two queues in
    // the list.
    static v3_param_value_queue** V3_API add(void* self, v3_param_id* id, int32_t* index)
    {
        ParamChanges& c = objectOf<ParamChanges>(self);
        ParamValueQueue& q = c.queueFor(*id);
        // queueFor returns a reference without an index, so the queue is found again by its
        // address. Without an `index` to fill, the loop does not run.
        for (size_t i = 0; i < c.queues_.size() && index != nullptr; ++i)
            if (&c.queues_[i] == &q)
                *index = static_cast<int32_t>(i);
        return q.interface();
    }
    static constexpr Vst3Table<v3_param_changes> table{unknownFunctions<v3_param_changes_iid>(), {count, get, add}};
};

ParamChanges::ParamChanges()
    : table_(&ParamChangesFunctions::table)
{
}

// Linear search, then a new queue at the back. References returned earlier survive that growth,
// but clear() ends them all.
ParamValueQueue& ParamChanges::queueFor(v3_param_id id)
{
    for (ParamValueQueue& q : queues_)
        if (q.id() == id)
            return q;
    queues_.emplace_back(id);
    return queues_.back();
}

// ---- HostAttributeList and HostMessage ---------------------------------------------------------

struct HostAttributeListFunctions {
    // Setting an id again replaces its value. Each value type has its own map, so one id can hold
    // an integer and a string side by side.
    template <typename Value> static v3_result store(std::map<std::string, Value>& values, const char* id, Value value)
    {
        if (id == nullptr)
            return V3_INVALID_ARG;
        values[id] = std::move(value);
        return V3_OK;
    }
    // The pointer leads into the map, so the value is not copied here; null stands for both a null
    // id and an unknown one.
    template <typename Value> static const Value* find(const std::map<std::string, Value>& values, const char* id)
    {
        if (id == nullptr)
            return nullptr;
        const auto found = values.find(id);
        return found != values.end() ? &found->second : nullptr;
    }

    static v3_result V3_API setInt(void* self, const char* id, int64_t value)
    {
        return store(objectOf<HostAttributeList>(self).integers_, id, value);
    }
    // An absent id gives V3_FALSE and leaves `*value` untouched, as in getFloat.
    static v3_result V3_API getInt(void* self, const char* id, int64_t* value)
    {
        const int64_t* found = find(objectOf<HostAttributeList>(self).integers_, id);
        if (found == nullptr)
            return V3_FALSE;
        *value = *found;
        return V3_OK;
    }
    static v3_result V3_API setFloat(void* self, const char* id, double value)
    {
        return store(objectOf<HostAttributeList>(self).reals_, id, value);
    }
    static v3_result V3_API getFloat(void* self, const char* id, double* value)
    {
        const double* found = find(objectOf<HostAttributeList>(self).reals_, id);
        if (found == nullptr)
            return V3_FALSE;
        *value = *found;
        return V3_OK;
    }
    // The text is copied up to its 0, and the 0 is stored too. Null text becomes an empty string,
    // so a stored vector always has at least one element, which getString relies on.
    static v3_result V3_API setString(void* self, const char* id, const int16_t* text)
    {
        std::vector<int16_t> copy;
        for (const int16_t* c = text; c != nullptr && *c != 0; ++c)
            copy.push_back(*c);
        copy.push_back(0);
        return store(objectOf<HostAttributeList>(self).strings_, id, std::move(copy));
    }
    // `size` is in bytes, as in the SDK; the copy is cut to fit and always terminated.
    static v3_result V3_API getString(void* self, const char* id, int16_t* text, uint32_t size)
    {
        const std::vector<int16_t>* found = find(objectOf<HostAttributeList>(self).strings_, id);
        const size_t capacity = size / sizeof(int16_t);
        if (found == nullptr || text == nullptr || capacity == 0)
            return V3_FALSE;
        // Both operands are at least 1 here, so `count - 1` below cannot wrap.
        const size_t count = std::min(capacity, found->size());
        std::memcpy(text, found->data(), count * sizeof(int16_t));
        // Cuts the text when the buffer is short. For a stored "abc" (4 units) and a size of 6
        // bytes, capacity is 3: a, b, c are copied and the c becomes 0, leaving "ab". When
        // everything fits, this rewrites the 0 already copied.
        text[count - 1] = 0;
        return V3_OK;
    }
    static v3_result V3_API setBinary(void* self, const char* id, const void* data, uint32_t size)
    {
        // Null data is stored as an empty value whatever the size says. The explicit length keeps
        // zero bytes inside the data.
        std::string bytes(static_cast<const char*>(data), data != nullptr ? size : 0);
        return store(objectOf<HostAttributeList>(self).binaries_, id, std::move(bytes));
    }
    // Hands out the stored bytes themselves, not a copy: the pointer holds until the id is set
    // again or the attribute list is destroyed.
    static v3_result V3_API getBinary(void* self, const char* id, const void** data, uint32_t* size)
    {
        const std::string* found = find(objectOf<HostAttributeList>(self).binaries_, id);
        if (found == nullptr)
            return V3_FALSE;
        *data = found->data();
        *size = static_cast<uint32_t>(found->size());
        return V3_OK;
    }
    static constexpr Vst3Table<v3_attribute_list> table{
        unknownFunctions<v3_attribute_list_iid>(),
        {setInt, getInt, setFloat, getFloat, setString, getString, setBinary, getBinary}};
};

HostAttributeList::HostAttributeList()
    : table_(&HostAttributeListFunctions::table)
{
}

// Messages need their own query, ref and unref, because their lifetime is counted and a successful
// query must add a reference.
struct HostMessageFunctions {
    static v3_result V3_API query(void* self, const v3_tuid iid, void** object)
    {
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_message_iid)) {
            ref(self);
            *object = self;
            return V3_OK;
        }
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static uint32_t V3_API ref(void* self) { return ++objectOf<HostMessage>(self).references_; }
    // The count after the decrement is kept in a local, since the object may be gone by the
    // return.
    static uint32_t V3_API unref(void* self)
    {
        const uint32_t left = --objectOf<HostMessage>(self).references_;
        if (left == 0)
            delete &objectOf<HostMessage>(self);
        return left;
    }
    // The pointer is into the message's own string and is good until setId or the last unref.
    static const char* V3_API id(void* self) { return objectOf<HostMessage>(self).id_.c_str(); }
    static void V3_API setId(void* self, const char* id) { objectOf<HostMessage>(self).id_ = id != nullptr ? id : ""; }
    // The list is a member of the message and its own ref and unref do nothing, so it must not be
    // used after the message is released.
    static v3_attribute_list** V3_API attributes(void* self)
    {
        return objectOf<HostMessage>(self).attributes_.interface();
    }
    static constexpr Vst3Table<v3_message> table{{query, ref, unref}, {id, setId, attributes}};
};

HostMessage::HostMessage()
    : table_(&HostMessageFunctions::table)
{
}

// The count starts at 1, and that reference belongs to the caller: a single unref with no other
// ref destroys the message.
v3_message** HostMessage::create() { return asInterface<v3_message>(*new HostMessage()); }

// ---- HostApplication and ComponentHandler ------------------------------------------------------

struct HostApplicationFunctions {
    static v3_result V3_API name(void*, v3_str_128 name)
    {
        const char text[] = "Rotanova test host";
        // `sizeof text` includes the terminator, so 19 units are written: 18 characters and the 0.
        // Each char is widened to a 16-bit unit.
        for (size_t i = 0; i < sizeof text; ++i)
            name[i] = static_cast<int16_t>(text[i]);
        return V3_OK;
    }
    // Messages are the one thing this host can create. Any other pair of ids gets a null object,
    // and the new message's first reference passes to the plug-in.
    static v3_result V3_API create(void*, v3_tuid classId, v3_tuid iid, void** object)
    {
        if (v3_tuid_match(classId, v3_message_iid) && v3_tuid_match(iid, v3_message_iid)) {
            *object = HostMessage::create();
            return V3_OK;
        }
        *object = nullptr;
        return V3_NOT_IMPLEMENTED;
    }
    static constexpr Vst3Table<v3_host_application> table{unknownFunctions<v3_host_application_iid>(), {name, create}};
};

HostApplication::HostApplication()
    : table_(&HostApplicationFunctions::table)
{
}

struct ComponentHandlerFunctions {
    static v3_result V3_API edit(void*, v3_param_id) { return V3_OK; }
    // Records the edit only; nothing reaches the processor until the test collects it with
    // takePerformedEdits.
    static v3_result V3_API perform(void* self, v3_param_id id, double normalised)
    {
        objectOf<ComponentHandler>(self).performedEdits_.emplace_back(id, normalised);
        return V3_OK;
    }
    // Counts the request and ignores its flags, so a test can see that a restart was asked for but
    // not why.
    static v3_result V3_API restart(void* self, int32_t)
    {
        ++objectOf<ComponentHandler>(self).restartRequests_;
        return V3_OK;
    }
    // `edit` fills both the slot before and the slot after perform, as the begin and end of an
    // edit need no action here.
    static constexpr Vst3Table<v3_component_handler> table{unknownFunctions<v3_component_handler_iid>(),
                                                           {edit, perform, edit, restart}};
};

ComponentHandler::ComponentHandler()
    : table_(&ComponentHandlerFunctions::table)
{
}

std::string utf16ToUtf8(const int16_t* text, size_t capacity)
{
    // Names here are ASCII; anything wider is shown as '?'.
    std::string result;
    // The capacity is tested before the unit is read, so an unterminated full array is not
    // overrun. Units are signed: those from 0x8000 up are negative and fail the first test, while
    // 233 fails the second; both give '?'.
    for (size_t i = 0; i < capacity && text[i] != 0; ++i)
        result += text[i] > 0 && text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return result;
}

} // namespace rotanova::hosts
