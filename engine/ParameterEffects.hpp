#pragma once
// What a host parameter value does to a setting, and what value a setting shows the
// host. The hand-over, the state read and the document write all use these, so that a
// value the host holds reads the same wherever it is applied.

#include "EngineState.hpp"
#include "ParameterLayout.hpp"

#include <cstdint>

namespace rotanova {

// Writes one host value into `state`, rounded and clamped as the parameter's field
// is. Indices of outputs, of rings not in use and of 100 or more change nothing.
void applyParameter(EngineState& state, uint32_t index, float value);

// True when applying `value` would change the field behind parameter `index` in
// `state`: the host holds a value the setting does not show. A value that only
// differs by what rounding and clamping take away changes nothing.
bool parameterChangesState(const EngineState& state, uint32_t index, float value);

// True for swing and channel, and for the parameters of the rings `state` uses.
bool parameterSetsRingInUse(const EngineState& state, uint32_t index);

// The value parameter `index` shows for `state` (a ring not in use shows its fields'
// defaults; outputs and indices of 100 or more show 0).
float parameterValueOf(const EngineState& state, uint32_t index);

// True for the parameters a host sets (not the outputs, not past the end).
constexpr bool isHostParameter(uint32_t index)
{
    return index < kParameterCount && index != kParamPlayhead && index != kParamRunning;
}

} // namespace rotanova
