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

// Run at document start after the bridge: tells the page which system it runs on
// (window.rotanovaPlatform), before any of its own script runs.
std::string platformScript(const char* platformName);

// Run at document start after the bridge: the window storage's text as the "windowStorage"
// event carries it, in base64 (window.rotanovaWindowStorage). With it the page lays out its
// stored look at its stored size from the start, instead of drawing its defaults first.
std::string windowStorageScript(const std::string& storageText);

// Numbers are written as "%u" and "%f" would in the "C" locale, whatever the host's locale.
std::string parameterChangedCall(std::uint32_t index, float value);
std::string stateChangedCall(const std::string& key, const std::string& value);
std::string sampleRateChangedCall(double rate);

} // namespace rotanova
