#pragma once
// The 100 parameters: swing, channel, the Playhead and Running outputs, then six
// per ring (hits, steps, rotation, velocity, chance, mute) at 4 + 6r + k.

#include <cstdint>
#include <string>

namespace rotanova {

constexpr uint32_t kParameterCount = 100;
constexpr uint32_t kParamSwing = 0;
constexpr uint32_t kParamChannel = 1;
constexpr uint32_t kParamPlayhead = 2;
constexpr uint32_t kParamRunning = 3;
constexpr uint32_t kFirstRingParameter = 4;
constexpr uint32_t kParametersPerRing = 6;

enum RingParameter : uint32_t { kRingHits = 0, kRingSteps, kRingRotation, kRingVelocity, kRingChance, kRingMute };

// The framework's hint bits, as numbers.
constexpr uint32_t kHintAutomatable = 1;
constexpr uint32_t kHintBoolean = 2;
constexpr uint32_t kHintInteger = 4;
constexpr uint32_t kHintOutput = 16;

struct ParameterInfo {
    std::string name;
    std::string shortName;
    std::string symbol;
    std::string unit;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float fallback = 0.0f; // the declared default, for indices below 4
    uint32_t hints = 0;
};

// Fills the declaration of one parameter; false for an index of 100 or more. The
// default of a ring parameter is not fixed here: it is the current parameter value.
bool describeParameter(uint32_t index, ParameterInfo& info);

} // namespace rotanova
