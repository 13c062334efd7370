#pragma once
// The declarations of the parameters laid out in ParameterLayout.hpp.

#include "ParameterLayout.hpp"

#include <cstdint>
#include <string>

namespace rotanova {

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
