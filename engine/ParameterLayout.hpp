#pragma once
// Where every plug-in parameter sits: swing, channel, the Playhead and Running
// outputs, then the same few parameters for each of the sixteen rings. The plug-in,
// its editor and (through the generated description) the editor page all take the
// layout from here. Hosts keep automation by index, so the layout never moves.

#include "EngineState.hpp"
#include "RingFields.hpp"

#include <cstddef>
#include <cstdint>

namespace rotanova {

constexpr uint32_t kParamSwing = 0;
constexpr uint32_t kParamChannel = 1;
constexpr uint32_t kParamPlayhead = 2;
constexpr uint32_t kParamRunning = 3;
constexpr uint32_t kFirstRingParameter = 4;

// One ring's parameter: the ring field it sets, and the words of its name ("Ring 1
// Hits") and symbol ("ring1_hits"). Its range and kind are the field's.
struct RingParameterSlot {
    const char* word;
    const char* symbolWord;
    std::size_t field;
};

// A ring's parameters in order, at kFirstRingParameter + kParametersPerRing × ring + slot.
enum RingParameter : uint32_t { kRingHits = 0, kRingSteps, kRingRotation, kRingVelocity, kRingChance, kRingMute };

constexpr RingParameterSlot kRingParameters[] = {
    {"Hits", "hits", ringFieldIndex("hits")},
    {"Steps", "steps", ringFieldIndex("steps")},
    {"Rotation", "rotation", ringFieldIndex("rotation")},
    {"Velocity", "velocity", ringFieldIndex("velocity")},
    {"Chance", "chance", ringFieldIndex("chance")},
    {"Mute", "mute", ringFieldIndex("muted")},
};

constexpr uint32_t kParametersPerRing = sizeof kRingParameters / sizeof kRingParameters[0];
constexpr uint32_t kParameterCount = kFirstRingParameter + kParametersPerRing * kMaxRings;

constexpr uint32_t ringParameterIndex(uint32_t ring, RingParameter slot)
{
    return kFirstRingParameter + kParametersPerRing * ring + slot;
}

static_assert(kParameterCount == 100, "hosts keep automation by index: the parameter layout must not move");
static_assert(kRingParameters[kRingHits].field == ringFieldIndex("hits")
                  && kRingParameters[kRingSteps].field == ringFieldIndex("steps")
                  && kRingParameters[kRingRotation].field == ringFieldIndex("rotation")
                  && kRingParameters[kRingVelocity].field == ringFieldIndex("velocity")
                  && kRingParameters[kRingChance].field == ringFieldIndex("chance")
                  && kRingParameters[kRingMute].field == ringFieldIndex("muted") && kRingMute + 1 == kParametersPerRing,
              "RingParameter names the slots of kRingParameters in order");

} // namespace rotanova
