/*
 * Turns host float values into changes of an EngineState and reads them back as floats. Setting
 * and comparing share the same rounding, clamping and ring lookup, so a value that was just
 * applied compares as unchanged. The limits of Steps, Velocity and Chance come from the ring field
 * table at compile time, while those of Hits and Rotation follow the ring's current step count.
 * That makes order matter: Hits 12 sent while a ring has 8 steps is stored as 8, and raising Steps
 * to 16 afterwards does not bring the 12 back.
 */
#include "ParameterEffects.hpp"

#include "RingFields.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace rotanova {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The bounds are tested before the cast
// because converting an out-of-range double to int32_t is undefined.
int32_t roundHalfAway(float value)
{
    const double r = std::round(static_cast<double>(value));
    // Written as a negation so that NaN, which fails every comparison, also lands here and later
    // clamps to the low end.
    if (!(r >= -2147483648.0))
        return INT32_MIN;
    if (r >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(r);
}

template <typename T> T clampTo(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A parameter clamps into its ring field's range.
struct IntegerRange {
    int32_t minimum;
    int32_t maximum;
};

struct RealRange {
    double minimum;
    double maximum;
};

// An unknown key would index past the table, which a constant expression may not do, so a
// misspelled key in the constants below stops the build.
constexpr IntegerRange integerRange(std::string_view key)
{
    const RingField& field = ringField(ringFieldIndex(key));
    return {static_cast<int32_t>(field.minimum), static_cast<int32_t>(field.maximum)};
}

constexpr RealRange realRange(std::string_view key)
{
    const RingField& field = ringField(ringFieldIndex(key));
    return {field.minimum, field.maximum};
}

constexpr Ring kFreshRing{};
constexpr IntegerRange kStepsRange = integerRange("steps");
constexpr RealRange kVelocityRange = realRange("velocity");
constexpr RealRange kChanceRange = realRange("chance");

// NaN clamps to the low end, so a NaN from a host never reaches the engine.
double clampReal(float value, double lo, double hi)
{
    const double v = static_cast<double>(value);
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Host values are floats: a document's 0.7 and the host's 0.7f are the same value.
bool differsAsFloat(double applied, double current)
{
    return static_cast<float>(applied) != static_cast<float>(current);
}

// The ring a ring parameter sets, or null when it sets none (not a ring parameter, or
// a ring not in use).
template <typename State> auto* ringOf(State& state, uint32_t index, uint32_t& slot)
{
    // Typed like the ring pointer, so that all returns deduce one type for both const and
    // non-const states.
    decltype(&state.rings[0]) none = nullptr;
    if (index < kFirstRingParameter || index >= kParameterCount)
        return none;
    // Index 17 gives 13 / 6 = 2 and 13 % 6 = 1: Steps of the third ring. The slot is filled in
    // even when that ring turns out not to be in use.
    const int r = static_cast<int>((index - kFirstRingParameter) / kParametersPerRing);
    slot = (index - kFirstRingParameter) % kParametersPerRing;
    return r < state.ringCount ? &state.rings[r] : none;
}

} // namespace

void applyParameter(EngineState& s, uint32_t index, float value)
{
    if (index == kParamSwing) {
        s.swing = clampReal(value, 0.0, 0.5);
        return;
    }
    if (index == kParamChannel) {
        s.channel = clampTo(roundHalfAway(value), 1, 16);
        return;
    }
    uint32_t slot = 0;
    Ring* target = ringOf(s, index, slot);
    if (target == nullptr)
        return;
    Ring& ring = *target;
    const int32_t c = roundHalfAway(value);
    switch (slot) {
    case kRingHits:
        ring.fromPattern = 0;
        // Zeroing the count drops the played list; its bytes stay, but a later rotation no longer
        // turns them.
        ring.playedCount = 0;
        ring.hits = clampTo(c, 0, ring.steps);
        break;
    case kRingSteps:
        ring.fromPattern = 0;
        ring.playedCount = 0;
        ring.steps = clampTo(c, kStepsRange.minimum, kStepsRange.maximum);
        // The new step count must be stored first, since both limits depend on it: going from 16
        // to 8 steps turns 10 hits into 8 and rotation 12 into 7.
        ring.hits = std::min(ring.hits, ring.steps);
        ring.rotation = std::min(ring.rotation, ring.steps - 1);
        break;
    case kRingRotation: {
        const int32_t rotation = clampTo(c, 0, ring.steps - 1);
        if (ring.playedCount > 0) {
            const int32_t n = ring.playedCount;
            const int32_t d = rotation - ring.rotation;
            uint8_t turned[kMaxPlayed] = {};
            // The played steps move by the change in rotation, wrapping within the list's own
            // length. The remainder can be negative, hence the added n: with n = 8 and d = -2,
            // step 0 goes to 6.
            for (int32_t i = 0; i < n; ++i)
                turned[((i + d) % n + n) % n] = ring.played[i];
            std::memcpy(ring.played, turned, sizeof turned);
        }
        ring.fromPattern = 0;
        // Stored only after the turn, which needs the old rotation to find the distance.
        ring.rotation = rotation;
        break;
    }
    case kRingVelocity:
        ring.fromPattern = 0;
        ring.velocity = clampReal(value, kVelocityRange.minimum, kVelocityRange.maximum);
        break;
    case kRingChance:
        ring.fromPattern = 0;
        ring.chance = clampReal(value, kChanceRange.minimum, kChanceRange.maximum);
        break;
    case kRingMute:
        ring.muted = value >= 0.5f ? 1 : 0;
        break;
    default:
        break;
    }
}

// Compares just the parameter's own field. Applying an equal Hits or Steps value would still clear
// fromPattern and the played list, so false does not mean that applyParameter would leave the ring
// as it is.
bool parameterChangesState(const EngineState& s, uint32_t index, float value)
{
    if (index == kParamSwing)
        return differsAsFloat(clampReal(value, 0.0, 0.5), s.swing);
    if (index == kParamChannel)
        return clampTo(roundHalfAway(value), 1, 16) != s.channel;
    uint32_t slot = 0;
    const Ring* ring = ringOf(s, index, slot);
    if (ring == nullptr)
        return false;
    const int32_t c = roundHalfAway(value);
    switch (slot) {
    case kRingHits:
        return clampTo(c, 0, ring->steps) != ring->hits;
    case kRingSteps:
        return clampTo(c, kStepsRange.minimum, kStepsRange.maximum) != ring->steps;
    case kRingRotation:
        return clampTo(c, 0, ring->steps - 1) != ring->rotation;
    case kRingVelocity:
        return differsAsFloat(clampReal(value, kVelocityRange.minimum, kVelocityRange.maximum), ring->velocity);
    case kRingChance:
        return differsAsFloat(clampReal(value, kChanceRange.minimum, kChanceRange.maximum), ring->chance);
    case kRingMute:
        return (value >= 0.5f ? 1 : 0) != ring->muted;
    default:
        return false;
    }
}

bool parameterSetsRingInUse(const EngineState& state, uint32_t index)
{
    if (index == kParamSwing || index == kParamChannel)
        return true;
    uint32_t slot = 0;
    return ringOf(state, index, slot) != nullptr;
}

float parameterValueOf(const EngineState& state, uint32_t index)
{
    if (index == kParamSwing)
        return static_cast<float>(state.swing);
    if (index == kParamChannel)
        return static_cast<float>(state.channel);
    if (index < kFirstRingParameter || index >= kParameterCount)
        return 0.0f;
    // The ring is worked out here rather than through ringOf, whose null would not tell an output
    // from a ring not in use: the first shows 0, the second its defaults, such as 16 for Steps.
    const int r = static_cast<int>((index - kFirstRingParameter) / kParametersPerRing);
    const uint32_t slot = (index - kFirstRingParameter) % kParametersPerRing;
    // A ring not in use shows its fields' defaults.
    const Ring& ring = r < state.ringCount ? state.rings[r] : kFreshRing;
    return static_cast<float>(ringFieldValue(ringField(kRingParameters[slot].field), ring));
}

} // namespace rotanova
