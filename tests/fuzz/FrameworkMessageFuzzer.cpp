// The page's framework messages ("setparam", "editparam", "setstate" and the rest) on
// any text, through the real editor: each message becomes exactly one framework call,
// one queued "plugin" message or one log line; parameter calls name a parameter that
// exists and carry a finite value; a state call's key is the word after "setstate "
// and its value the whole rest.

#include "DistrhoUI.hpp"
#include "EditorHarness.hpp"
#include "EditorSandbox.hpp"
#include "FuzzCheck.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using rotanova::fuzz::check;

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The decimal index that follows `prefix` in `call`, or -1.
long indexAfter(const std::string& call, const char* prefix)
{
    if (!startsWith(call, prefix))
        return -1;
    return std::strtol(call.c_str() + std::strlen(prefix), nullptr, 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rotanova;
    // A message that turns out to be a "plugin" one is handled on the tick below: it must
    // write and open nothing outside the sandbox.
    static fuzz::EditorSandbox sandbox;
    const std::string message(reinterpret_cast<const char*>(data), size);
    testing::EditorHarness editor;
    DISTRHO::frameworkCalls().clear();
    DISTRHO::loggedLines().clear();
    editor.post(message);
    editor.tick();

    const auto& calls = DISTRHO::frameworkCalls();
    const auto& logged = DISTRHO::loggedLines();
    const bool queued = startsWith(message, "plugin ");
    check(calls.size() + logged.size() + (queued ? 1 : 0) <= 1 + (queued ? 2 : 0), "one message, one effect");
    if (queued) {
        sandbox.emptyClipFolders();
        return 0; // the channel's own target checks these
    }
    check(calls.size() + logged.size() == 1, "a framework message is handled or logged");
    for (const std::string& line : logged)
        check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos,
              "a log line stays one line");
    if (calls.empty())
        return 0;
    const std::string& call = calls[0];

    if (startsWith(message, "setparam ")) {
        check(startsWith(call, "setparam "), "setparam sets a parameter");
        const long index = indexAfter(call, "setparam ");
        check(index >= 0 && index < 100, "only existing parameters are set");
        check(index == std::strtol(message.c_str() + 9, nullptr, 10), "the index the page named");
        const double value = std::strtod(call.c_str() + call.rfind(' ') + 1, nullptr);
        check(std::isfinite(value), "parameter values are finite");
    } else if (startsWith(message, "editparam ")) {
        const long index = indexAfter(call, "editparam ");
        check(index >= 0 && index < 100, "only existing parameters are edited");
        const bool ends = message.compare(message.find(' ', 10) + 1, std::string::npos, "0") == 0;
        check(call.compare(call.size() - (ends ? 4 : 6), std::string::npos, ends ? " end" : " begin") == 0,
              "flag 0 ends the gesture, anything else begins it");
    } else if (startsWith(message, "setstate ")) {
        const std::size_t blank = message.find(' ', 9);
        check(blank != std::string::npos && blank > 9, "a state needs a key and a blank");
        const std::string key = message.substr(9, blank - 9);
        // The framework takes C strings: the value reaches it up to a NUL.
        const std::string value = std::string(message.c_str() + blank + 1);
        check(call == "setstate " + key.substr(0, key.find('\0')) + "=" + value, "key up to the blank, value the rest");
    } else if (startsWith(message, "sendnote ")) {
        check(startsWith(call, "sendnote "), "sendnote sends a note");
    } else {
        check(startsWith(message, "reqstatefile ") && startsWith(call, "reqstatefile "), "no other message calls");
    }
    return 0;
}
