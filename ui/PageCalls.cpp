/*
 * Builds script text and runs none of it. One group of functions yields the bridge functions and
 * two window variables, the other yields guarded calls into the page. Strings pass through
 * escapeScriptString or base64 before they are put between single quotes, and floating-point
 * numbers go through fixedSix.
 */
#include "PageCalls.hpp"

#include "Base64.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace rotanova {

namespace {

// "%f": six decimals after a point, independent of the process locale. A value that
// is not finite (a host may report one) is written as the script's own NaN or
// Infinity: "%f" would give "nan" or "inf", which the page reads as unknown names.
std::string fixedSix(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    // The longest finite double has 309 digits before the point; with sign, point and six decimals
    // that is 317 characters, so the conversion always fits.
    char text[400];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

} // namespace

const std::vector<std::string>& pageBridgeScripts()
{
    // Adjacent literals join, so this holds two scripts: the comma after postMessage ends the
    // first.
    static const std::vector<std::string> scripts = {
        "function postMessage(m){window.chrome.webview.postMessage(m);}",
        "editParameter = function(index, started){ postMessage('editparam ' + index + ' ' + (started ? '1' : '0')) };"
        "setParameterValue = function(index, value){ postMessage('setparam ' + index + ' ' + value) };"
        "setState = function(key, value){ postMessage('setstate ' + key + ' ' + value) };"
        "requestStateFile = function(key){ postMessage('reqstatefile ' + key) };"
        "sendNote = function(channel, note, velocity){ postMessage('sendnote ' + channel + ' ' + note + ' ' + "
        "velocity) };",
    };
    return scripts;
}

std::string platformScript(const char* platformName)
{
    return "window.rotanovaPlatform = '" + escapeScriptString(platformName) + "';";
}

std::string windowStorageScript(const std::string& storageText)
{
    return "window.rotanovaWindowStorage = '" + base64Encode(storageText) + "';";
}

std::string escapeScriptString(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the control
        // character test below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\\':
            escaped += "\\\\";
            continue;
        case '\'':
            escaped += "\\'";
            continue;
        case '\n':
            escaped += "\\n";
            continue;
        case '\r':
            escaped += "\\r";
            continue;
        case '\t':
            escaped += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7f) {
            char code[8];
            // Two digits always, so a following character is not absorbed: byte 0x01 before "2"
            // becomes \x012, read as \x01 and then 2.
            std::snprintf(code, sizeof code, "\\x%02x", c);
            escaped += code;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
                   && (static_cast<unsigned char>(text[i + 2]) == 0xa8
                       || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            escaped += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            // Both separators take three bytes in UTF-8 (e2 80 a8 or a9); the loop's own step
            // skips the third.
            i += 2;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string parameterChangedCall(std::uint32_t index, float value)
{
    // The typeof test makes the call a no-op while the page has not defined the function, instead
    // of a reference error. Index 3 with 0.5 ends in parameterChanged(3,0.500000).
    return "typeof(parameterChanged) === 'function' && parameterChanged(" + std::to_string(index) + ","
        + fixedSix(static_cast<double>(value)) + ")";
}

std::string stateChangedCall(const std::string& key, const std::string& value)
{
    return "typeof(stateChanged) === 'function' && stateChanged('" + escapeScriptString(key) + "','"
        + escapeScriptString(value) + "')";
}

std::string sampleRateChangedCall(double rate)
{
    return "typeof(sampleRateChanged) === 'function' && sampleRateChanged(" + fixedSix(rate) + ")";
}

} // namespace rotanova
