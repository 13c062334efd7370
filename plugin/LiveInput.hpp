#pragma once
// Which incoming MIDI events are notes played into the plug-in. While the
// document's input modes steer the generator, those notes (note-ons and
// note-offs of any channel) steer it and do not pass through; everything else
// (controllers, pitch bend, program changes, longer messages) always passes through.
// The run callback is a template over the incoming event type: an event type
// with the framework's `size` and `data` members carries bytes; one without them
// (a render with nothing coming in) never steers.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace rotanova {

enum class IncomingNote : uint8_t { none, on, off };

// A note-on with velocity 0 is a note-off, as MIDI has it.
inline IncomingNote incomingNoteOf(uint32_t size, const uint8_t* data) noexcept
{
    if (size != 3)
        return IncomingNote::none;
    const uint8_t kind = data[0] & 0xF0;
    if (kind == 0x90)
        return data[2] != 0 ? IncomingNote::on : IncomingNote::off;
    return kind == 0x80 ? IncomingNote::off : IncomingNote::none;
}

template <typename Event, typename = void> struct IncomingBytes {
    static IncomingNote note(const Event&) noexcept { return IncomingNote::none; }
    static uint8_t key(const Event&) noexcept { return 0; }
};

template <typename Event>
struct IncomingBytes<
    Event, std::void_t<decltype(std::declval<const Event&>().size), decltype(std::declval<const Event&>().data[0])>> {
    static IncomingNote note(const Event& event) noexcept
    {
        return incomingNoteOf(static_cast<uint32_t>(event.size), reinterpret_cast<const uint8_t*>(event.data));
    }
    static uint8_t key(const Event& event) noexcept { return static_cast<uint8_t>(event.data[1]) & 127; }
};

} // namespace rotanova
