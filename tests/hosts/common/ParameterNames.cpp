/*
 * Builds a parameter's display name and symbol from its index alone. Indices 0 to 3 are global
 * parameters; the rest run in groups of six per ring, so 100 parameters make 16 rings.
 */
#include "ParameterNames.hpp"

namespace rotanova::hosts {

namespace {

// Both tables follow the parameter order within a ring, so an entry moved in one must move in the
// other.
const char* const kRingWords[6] = {"Hits", "Steps", "Rotation", "Velocity", "Chance", "Mute"};
const char* const kRingSymbols[6] = {"hits", "steps", "rotation", "velocity", "chance", "mute"};

} // namespace

std::string parameterName(uint32_t index)
{
    static const char* const globals[4] = {"Swing", "MIDI Channel", "Playhead", "Running"};
    if (index < 4)
        return globals[index];
    if (index >= kParameterCount)
        return {};
    // Index 11: (11 - 4) / 6 is 1 and the remainder is 1, giving "Ring 2 Steps".
    const uint32_t ring = (index - 4) / 6;
    return "Ring " + std::to_string(ring + 1) + " " + kRingWords[(index - 4) % 6];
}

std::string parameterSymbol(uint32_t index)
{
    static const char* const globals[4] = {"swing", "channel", "playhead", "running"};
    if (index < 4)
        return globals[index];
    if (index >= kParameterCount)
        return {};
    const uint32_t ring = (index - 4) / 6;
    return "ring" + std::to_string(ring + 1) + "_" + kRingSymbols[(index - 4) % 6];
}

bool isOutputParameter(uint32_t index) { return index == 2 || index == 3; }

} // namespace rotanova::hosts
