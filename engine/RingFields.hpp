#pragma once
// Every setting of a ring, described once: its key in the engine document (which is
// also the page's key), how it is read and written, its default and its range. The
// document reader and writer, the parameters, the fuzz checks and the description the
// editor page is built with all walk this table; a new per-ring setting is one line
// here and one member of Ring.

#include "EngineState.hpp"
#include "RingRate.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rotanova {

enum class RingFieldKind : uint8_t {
    integer, // truncated toward zero and clamped into minimum .. maximum when read
    real, // taken as read; minimum .. maximum is the range the editor and parameters offer
    optionalReal, // like real, but -1 (written "-") means absent and any negative value reads as absent
    flag, // "1" or "0"
    lengthList, // the ring's length sequence: comma-separated entries, each clamped into minimum .. maximum
    playedList, // one character per step, "x" for a played step; at most `maximum` characters are kept
    rate, // one of kRingRates, written "N/D" or "N"; any other text or value means the default, 1
};

struct RingField {
    const char* key = "";
    RingFieldKind kind = RingFieldKind::integer;
    double fallback = 0.0; // the default: a fresh Ring holds it, and an unreadable value reads as it
    double minimum = 0.0;
    double maximum = 0.0;
    // Where the value lives: exactly one is set for integer, real, optionalReal and flag
    // fields; lengthList and playedList fields always live in Ring::lengths and Ring::played.
    int32_t Ring::*integer = nullptr;
    int32_t LengthSequence::*lengthsInteger = nullptr;
    double Ring::*real = nullptr;
    uint8_t Ring::*flag = nullptr;
    // Written only when it differs from the default: documents that never set it keep
    // their bytes, and builds that do not know it read them as before.
    bool writtenWhenDefault = true;
    // An integer above `maximum` reads as the default rather than as the maximum.
    bool aboveMaximumIsDefault = false;
};

namespace ring_field {

constexpr RingField integer(const char* key, int32_t fallback, int32_t minimum, int32_t maximum, int32_t Ring::*member)
{
    RingField f{key, RingFieldKind::integer, double(fallback), double(minimum), double(maximum)};
    f.integer = member;
    return f;
}

constexpr RingField integer(const char* key, int32_t fallback, int32_t minimum, int32_t maximum,
                            int32_t LengthSequence::*member)
{
    RingField f{key, RingFieldKind::integer, double(fallback), double(minimum), double(maximum)};
    f.lengthsInteger = member;
    return f;
}

constexpr RingField real(const char* key, double fallback, double minimum, double maximum, double Ring::*member)
{
    RingField f{key, RingFieldKind::real, fallback, minimum, maximum};
    f.real = member;
    return f;
}

constexpr RingField optionalReal(const char* key, double minimum, double maximum, double Ring::*member)
{
    RingField f{key, RingFieldKind::optionalReal, kAbsent, minimum, maximum};
    f.real = member;
    return f;
}

constexpr RingField flag(const char* key, uint8_t Ring::*member)
{
    RingField f{key, RingFieldKind::flag, 0.0, 0.0, 1.0};
    f.flag = member;
    return f;
}

constexpr RingField lengthList(const char* key, int32_t entryFallback, int32_t minimum, int32_t maximum)
{
    return RingField{key, RingFieldKind::lengthList, double(entryFallback), double(minimum), double(maximum)};
}

// An integer written only when it differs from its default.
constexpr RingField optionalInteger(const char* key, int32_t fallback, int32_t minimum, int32_t maximum,
                                    int32_t Ring::*member)
{
    RingField f = integer(key, fallback, minimum, maximum, member);
    f.writtenWhenDefault = false;
    return f;
}

// A controller number, -1 for none: 120 to 127 are channel mode messages, never a
// ring's controller, and read as none.
constexpr RingField controller(const char* key, int32_t Ring::*member)
{
    RingField f = optionalInteger(key, -1, -1, 119, member);
    f.aboveMaximumIsDefault = true;
    return f;
}

// A ring's rate, written only when it is not 1.
constexpr RingField rate(const char* key, double Ring::*member)
{
    RingField f{key, RingFieldKind::rate, 1.0, rateValue(kRingRates[0]), rateValue(kRingRates[kRingRateCount - 1])};
    f.real = member;
    f.writtenWhenDefault = false;
    return f;
}

constexpr RingField playedList(const char* key)
{
    return RingField{key, RingFieldKind::playedList, 0.0, 0.0, double(kMaxPlayed)};
}

} // namespace ring_field

// In the order the writer writes them. Ranges of reals are not enforced by the reader.
constexpr RingField kRingFields[] = {
    ring_field::integer("note", 36, 0, 127, &Ring::note),
    ring_field::integer("hits", 0, 0, 64, &Ring::hits),
    ring_field::integer("steps", 16, 2, 64, &Ring::steps),
    ring_field::integer("rotation", 0, 0, 63, &Ring::rotation),
    ring_field::real("velocity", 1.0, 0.0, 1.0, &Ring::velocity),
    ring_field::optionalReal("velocityTo", 0.0, 1.0, &Ring::velocityTo),
    ring_field::real("accent", 0.2, 0.0, 1.0, &Ring::accent),
    ring_field::optionalReal("accentTo", 0.0, 1.0, &Ring::accentTo),
    ring_field::real("chance", 1.0, 0.0, 1.0, &Ring::chance),
    ring_field::integer("ratchet", 1, 1, 4, &Ring::ratchet),
    ring_field::real("humanize", 0.0, 0.0, 0.25, &Ring::humanize),
    ring_field::real("nudge", 0.0, -0.5, 0.5, &Ring::nudge),
    ring_field::integer("length", 1, 1, 64, &Ring::length),
    ring_field::real("octave", 0.0, 0.0, 1.0, &Ring::octave),
    ring_field::flag("muted", &Ring::muted),
    ring_field::flag("soloed", &Ring::soloed),
    ring_field::flag("manual", &Ring::manual),
    ring_field::flag("fromPattern", &Ring::fromPattern),
    ring_field::integer("banks", 1, 1, kMaxBanks, &LengthSequence::banks),
    ring_field::lengthList("seq", 0, 0, 256),
    ring_field::playedList("played"),
    ring_field::optionalInteger("channel", 0, 0, 16, &Ring::channel),
    ring_field::controller("cc", &Ring::cc),
    ring_field::optionalInteger("ccRest", -1, -1, 127, &Ring::ccRest),
    ring_field::rate("rate", &Ring::rate),
};

constexpr std::size_t kRingFieldCount = sizeof kRingFields / sizeof kRingFields[0];

// The index of the field with this key, or kRingFieldCount when there is none.
constexpr std::size_t ringFieldIndex(std::string_view key)
{
    for (std::size_t i = 0; i < kRingFieldCount; ++i)
        if (key == kRingFields[i].key)
            return i;
    return kRingFieldCount;
}

constexpr const RingField& ringField(std::size_t index) { return kRingFields[index]; }

constexpr int32_t& integerOf(const RingField& f, Ring& ring)
{
    return f.integer != nullptr ? ring.*f.integer : ring.lengths.*f.lengthsInteger;
}

constexpr int32_t integerOf(const RingField& f, const Ring& ring)
{
    return f.integer != nullptr ? ring.*f.integer : ring.lengths.*f.lengthsInteger;
}

// The field as one number (a flag as 0 or 1); lists have no single value and give 0.
constexpr double ringFieldValue(const RingField& f, const Ring& ring)
{
    switch (f.kind) {
    case RingFieldKind::integer:
        return integerOf(f, ring);
    case RingFieldKind::real:
    case RingFieldKind::optionalReal:
    case RingFieldKind::rate:
        return ring.*f.real;
    case RingFieldKind::flag:
        return ring.*f.flag;
    default:
        return 0.0;
    }
}

namespace detail {

constexpr bool ringFieldsAreWellFormed()
{
    const Ring fresh{};
    for (std::size_t i = 0; i < kRingFieldCount; ++i) {
        const RingField& f = kRingFields[i];
        if (ringFieldIndex(f.key) != i || f.minimum > f.maximum)
            return false;
        if (f.kind == RingFieldKind::playedList && f.maximum > kMaxPlayed)
            return false;
        if (f.kind == RingFieldKind::lengthList && (f.minimum < -32768 || f.maximum > 32767))
            return false;
        const bool stored = f.kind == RingFieldKind::lengthList || f.kind == RingFieldKind::playedList;
        const int places
            = (f.integer != nullptr) + (f.lengthsInteger != nullptr) + (f.real != nullptr) + (f.flag != nullptr);
        if (places != (stored ? 0 : 1))
            return false;
        if (!stored && ringFieldValue(f, fresh) != f.fallback)
            return false;
    }
    return true;
}

} // namespace detail

// Keys are unique, every value has one place, and a fresh Ring holds the table's defaults.
static_assert(detail::ringFieldsAreWellFormed(), "the ring field table disagrees with Ring");

} // namespace rotanova
