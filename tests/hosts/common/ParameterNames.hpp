#pragma once
// The plug-in's parameter names and symbols by index, as a host lists them.

#include <cstdint>
#include <string>

namespace rotanova::hosts {

constexpr uint32_t kParameterCount = 100;

std::string parameterName(uint32_t index); // "Ring 1 Hits"
std::string parameterSymbol(uint32_t index); // "ring1_hits"
bool isOutputParameter(uint32_t index);

} // namespace rotanova::hosts
