#pragma once
// For our entries in front of the framework's format wrappers: hands a parameter value the
// host holds straight to the plug-in, where the wrapper itself would only pass it on when
// the next block runs (or never). `pluginInstance` is the framework's instance pointer of
// the plug-in (what its direct-access extension returns). Any thread; never waits.

#include <cstdint>

namespace rotanova {

void setHostParameterValue(void* pluginInstance, uint32_t index, float value);

// The plug-in object the calling thread constructed last, as the framework's instance
// pointer (null before any): an entry that creates an instance through the framework's own
// function takes the object behind it from here, right after that call.
void* pluginLastConstructedOnThisThread();

} // namespace rotanova
