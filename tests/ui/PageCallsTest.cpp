/*
 * Pins the exact script text exchanged with the page: the bridge functions it is given, the window
 * storage assignment, string escaping and the calls that report parameter, state and sample rate
 * changes. The tests compare whole strings, so a change in spacing or number format fails them.
 * One test switches the process's numeric locale and puts it back before checking its result.
 */
#include "PageCalls.hpp"

#include "Base64.hpp"

#include <clocale>
#include <gtest/gtest.h>

#include <limits>

namespace rotanova {
namespace {

TEST(PageBridgeScripts, DefinePostMessageThenTheFrameworkFunctionsInThatOrder)
{
    const auto& scripts = pageBridgeScripts();
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0], "function postMessage(m){window.chrome.webview.postMessage(m);}");
    EXPECT_EQ(
        scripts[1],
        "editParameter = function(index, started){ postMessage('editparam ' + index + ' ' + (started ? '1' : '0')) };"
        "setParameterValue = function(index, value){ postMessage('setparam ' + index + ' ' + value) };"
        "setState = function(key, value){ postMessage('setstate ' + key + ' ' + value) };"
        "requestStateFile = function(key){ postMessage('reqstatefile ' + key) };"
        "sendNote = function(channel, note, velocity){ postMessage('sendnote ' + channel + ' ' + note + ' ' + "
        "velocity) };");
}

// The window storage reaches the page as base64, so no character of it can end the string.
TEST(WindowStorageScript, CarriesTheStorageTextAsBase64)
{
    EXPECT_EQ(windowStorageScript(""), "window.rotanovaWindowStorage = '';");
    EXPECT_EQ(windowStorageScript("a\t'b\n"), "window.rotanovaWindowStorage = '" + base64Encode("a\t'b\n") + "';");
    // Fixes the encoded text itself, because the line above calls base64Encode for its expected
    // value and would follow a change in the encoder.
    EXPECT_EQ(base64Encode("a\t'b\n"), "YQknYgo=");
}

TEST(ScriptStringEscaping, CoversEveryCharacterThatEndsOrBreaksASingleQuotedString)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // U+2028, U+2029 and the ellipsis U+2026 all begin with the bytes e2 80, so only the third
    // byte tells whether to escape. The first two ended a line inside string literals in older
    // JavaScript.
    const Case cases[] = {
        {"TWFuIGlzIGRpc3Rpbmd1aXNoZWQ=", "TWFuIGlzIGRpc3Rpbmd1aXNoZWQ="}, // base64 passes unchanged
        {"it's", "it\\'s"},
        {"back\\slash", "back\\\\slash"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"line\xe2\x80\xa8sep", "line\\u2028sep"}, // U+2028 LINE SEPARATOR
        {"para\xe2\x80\xa9sep", "para\\u2029sep"}, // U+2029 PARAGRAPH SEPARATOR
        {"caf\xc3\xa9 \xe2\x80\xa6", "caf\xc3\xa9 \xe2\x80\xa6"}, // other UTF-8 stays as it is
        {"\xe2\x80", "\xe2\x80"}, // a cut sequence at the end is not read past
        {"');alert(1);('", "\\');alert(1);(\\'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeScriptString(c.text), c.escaped) << c.text;
    // Kept out of the table because its const char* fields would end at the zero byte.
    EXPECT_EQ(escapeScriptString(std::string("a\0b", 3)), "a\\x00b");
}

TEST(PageCallFormats, MatchTheCallsThePageExpects)
{
    // The typeof guard makes the call do nothing on a page that has not defined the function.
    // Numbers carry six decimals, so 0.5 becomes 0.500000.
    EXPECT_EQ(parameterChangedCall(7, 0.5f), "typeof(parameterChanged) === 'function' && parameterChanged(7,0.500000)");
    EXPECT_EQ(parameterChangedCall(2, -1.25f),
              "typeof(parameterChanged) === 'function' && parameterChanged(2,-1.250000)");
    EXPECT_EQ(parameterChangedCall(600, 120.0f),
              "typeof(parameterChanged) === 'function' && parameterChanged(600,120.000000)");
    EXPECT_EQ(stateChangedCall("windowStart", "MQ=="),
              "typeof(stateChanged) === 'function' && stateChanged('windowStart','MQ==')");
    EXPECT_EQ(stateChangedCall("ui", "x'y"), "typeof(stateChanged) === 'function' && stateChanged('ui','x\\'y')");
    EXPECT_EQ(sampleRateChangedCall(48000),
              "typeof(sampleRateChanged) === 'function' && sampleRateChanged(48000.000000)");
}

TEST(PageCallFormats, ValuesThatAreNotFiniteStayScriptNumbers)
{
    // C formatting would give words such as nan, -nan or inf, which a script reads as unknown
    // names. The sign of a NaN is dropped, while that of infinity is kept.
    const std::string call = "typeof(parameterChanged) === 'function' && parameterChanged(0,";
    EXPECT_EQ(parameterChangedCall(0, std::numeric_limits<float>::quiet_NaN()), call + "NaN)");
    EXPECT_EQ(parameterChangedCall(0, -std::numeric_limits<float>::quiet_NaN()), call + "NaN)");
    EXPECT_EQ(parameterChangedCall(0, std::numeric_limits<float>::infinity()), call + "Infinity)");
    EXPECT_EQ(parameterChangedCall(0, -std::numeric_limits<float>::infinity()), call + "-Infinity)");
    EXPECT_EQ(sampleRateChangedCall(std::numeric_limits<double>::quiet_NaN()),
              "typeof(sampleRateChanged) === 'function' && sampleRateChanged(NaN)");
}

TEST(PageCallFormats, UseAPointWhateverTheHostLocale)
{
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool commaLocale = false;
    for (const char* name : locales) {
        // A locale that loads but uses a point, such as C.UTF-8, does not count, and the search
        // goes on.
        if (std::setlocale(LC_NUMERIC, name) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            commaLocale = true;
            break;
        }
    }
    // With a decimal comma the text would read parameterChanged(0,0,250000), three arguments
    // instead of two.
    const std::string call = parameterChangedCall(0, 0.25f);
    // Restored before the skip and the check, so neither way out leaves the changed locale to
    // later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!commaLocale)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(call, "typeof(parameterChanged) === 'function' && parameterChanged(0,0.250000)");
}

} // namespace
} // namespace rotanova
