// The "note" state value on any text: it queues exactly the note that two decimal
// integers (as "%d %d" reads them) with the first in 0..127 describe, velocity clamped,
// and nothing for any other text; the next block plays it on the engine's channel.

#include "FuzzCheck.hpp"
#include "RotanovaEngine.hpp"

#include <cctype>
#include <cstdint>
#include <string>

using rotanova::fuzz::check;

namespace {

// One "%d": blanks, an optional sign, at least one digit. Values beyond the int range
// saturate (what "%d" gives there is undefined; the engine saturates).
bool readDecimal(const char*& p, long long& value)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* q = p;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+')
        ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
        v = v > 100000000000LL ? v : v * 10 + (*q - '0');
    value = negative ? -v : v;
    p = q;
    return true;
}

struct Expected {
    bool queued = false;
    uint8_t note = 0;
    uint8_t velocity = 0;
};

Expected expectedNote(const char* text)
{
    Expected e;
    long long note = 0;
    long long velocity = 0;
    const char* p = text;
    if (!readDecimal(p, note) || !readDecimal(p, velocity) || note < 0 || note > 127)
        return e;
    e.queued = true;
    e.note = static_cast<uint8_t>(note);
    e.velocity = static_cast<uint8_t>(velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity));
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    static RotanovaEngine engine;
    const std::string text(reinterpret_cast<const char*>(data), size);

    engine.setState("note", text.c_str());
    const Expected expected = expectedNote(text.c_str());
    check(engine.windowNotes().unread() == (expected.queued ? 1u : 0u), "one note queued exactly when readable");

    HostTime stopped;
    const uint32_t count = engine.prepareBlock(stopped, 48000.0, 64);
    engine.finishBlock();
    check(count == (expected.queued ? 1u : 0u), "the queued note is played in the next block");
    check(engine.windowNotes().unread() == 0, "the block takes the note out of the queue");
    if (expected.queued) {
        const OutputEvent& event = engine.outputEvents()[0];
        const uint8_t channel = static_cast<uint8_t>(engine.liveState().channel - 1);
        const uint8_t status = expected.velocity > 0 ? (0x90 | channel) : (0x80 | channel);
        check(event.frame == 0 && event.status == status, "a window note goes out at frame 0 on the channel");
        check(event.data1 == expected.note && event.data2 == expected.velocity, "note and clamped velocity");
    }
    return 0;
}
