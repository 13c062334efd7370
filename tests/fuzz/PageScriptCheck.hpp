#pragma once
// Whether a script the editor ran in the page is one of its calls with every value
// safely inside its literal: parameterChanged(index,number) with a JavaScript number,
// or stateChanged('key','value') with both strings closed where they should be, no
// raw control character, line terminator, quote or backslash in them.

#include <cctype>
#include <cstring>
#include <string>

namespace rotanova::fuzz {

// Reads one single-quoted literal from `p`; false if it is not closed cleanly.
inline bool readQuoted(const std::string& s, std::size_t& p, std::string& raw)
{
    if (p >= s.size() || s[p] != '\'')
        return false;
    for (++p; p < s.size(); ++p) {
        const auto c = static_cast<unsigned char>(s[p]);
        if (c == '\'') {
            ++p;
            return true;
        }
        if (c < 0x20 || c == 0x7f)
            return false;
        if (c == 0xe2 && p + 2 < s.size() && static_cast<unsigned char>(s[p + 1]) == 0x80
            && (static_cast<unsigned char>(s[p + 2]) & 0xfe) == 0xa8)
            return false; // U+2028 and U+2029 end a line inside a script
        if (c == '\\') {
            if (++p >= s.size() || std::strchr("\\'nrtxu", s[p]) == nullptr)
                return false;
        }
        raw += static_cast<char>(c);
    }
    return false;
}

inline bool isJavaScriptNumber(const std::string& n)
{
    if (n == "NaN" || n == "Infinity" || n == "-Infinity")
        return true;
    std::size_t i = n[0] == '-' ? 1 : 0;
    std::size_t digits = 0, dots = 0;
    for (; i < n.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(n[i])))
            ++digits;
        else if (n[i] == '.' && dots++ == 0)
            continue;
        else
            return false;
    }
    return digits > 0;
}

// Empty when the script is well formed, else what is wrong with it. `event` is set to
// the state key of a stateChanged call, `value` to its raw value text.
inline const char* pageScriptFault(const std::string& s, std::string& key, std::string& value)
{
    static const char kState[] = "typeof(stateChanged) === 'function' && stateChanged(";
    static const char kParameter[] = "typeof(parameterChanged) === 'function' && parameterChanged(";
    key.clear();
    value.clear();
    if (s.compare(0, sizeof kParameter - 1, kParameter) == 0) {
        const std::string args = s.substr(sizeof kParameter - 1);
        const std::size_t comma = args.find(',');
        if (comma == std::string::npos || args.back() != ')')
            return "parameterChanged(index,value)";
        const std::string index = args.substr(0, comma);
        const std::string number = args.substr(comma + 1, args.size() - comma - 2);
        for (char c : index)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return "a decimal parameter index";
        return isJavaScriptNumber(number) ? nullptr : "a parameter value that is a JavaScript number";
    }
    if (s.compare(0, sizeof kState - 1, kState) != 0)
        return "a known page call";
    std::size_t p = sizeof kState - 1;
    if (!readQuoted(s, p, key) || p >= s.size() || s[p++] != ',' || !readQuoted(s, p, value))
        return "two closed string literals";
    return s.compare(p, std::string::npos, ")") == 0 ? nullptr : "nothing after the call";
}

} // namespace rotanova::fuzz
