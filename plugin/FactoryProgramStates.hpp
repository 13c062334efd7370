#pragma once
// The factory programs' engine documents, parsed once per process on the main thread, so
// that loading a program (which hosts may do from any thread, the audio thread too) is a
// copy of a ready setting and never parses or allocates.

#include "EngineState.hpp"

#include <cstdint>

namespace rotanova {

// Parses every program on its first call; later calls return at once. Call it where
// waiting is allowed (the plug-in's construction) before any thread loads a program.
void prepareFactoryProgramStates();

// The parsed setting of program `index`, or null for an index past the end.
const EngineState* factoryProgramState(uint32_t index);

} // namespace rotanova
