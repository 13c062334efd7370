#pragma once
// The scripts the editor runs in its page: the bridge functions placed in every
// document before the page's own script, and the calls into the page's functions.

#include <cstdint>
#include <string>
#include <vector>

namespace rotanova {

// The two scripts injected at document start, in this order.
const std::vector<std::string>& pageBridgeScripts();

// Escapes text for a single-quoted script string: backslash, quote, every control
// character and the two line separators U+2028 and U+2029, which older engines take
// as line ends inside strings. Base64 text passes unchanged.
std::string escapeScriptString(const std::string& text);

// Numbers are written as "%u" and "%f" would in the "C" locale, whatever the host's locale.
// Run at document start after the bridge: tells the page which system it runs on
// (window.rotanovaPlatform), before any of its own script runs.
std::string platformScript(const char* platformName);

std::string parameterChangedCall(std::uint32_t index, float value);
std::string stateChangedCall(const std::string& key, const std::string& value);
std::string sampleRateChangedCall(double rate);

} // namespace rotanova
