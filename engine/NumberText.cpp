#include "NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace rotanova {

namespace {

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
bool readDecimal(const char* first, const char* last, double& value)
{
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    return error == std::errc() && end != first;
}
#else
// Standard libraries without a floating from_chars (libc++ before 17: the page's WebAssembly
// build, which runs in the "C" locale): strtod, kept to the forms from_chars takes (no blank,
// no "+", no hexadecimal).
bool readDecimal(const char* first, const char* last, double& value)
{
    const char* body = first != last && *first == '-' ? first + 1 : first;
    if (body == last || *body == '+' || *body == '-' || *body == ' ' || (*body >= '\t' && *body <= '\r'))
        return false;
    if (last - body >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        value = body == first ? 0.0 : -0.0;
        return true;
    }
    const std::string copy(first, last);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end != copy.c_str();
}
#endif

} // namespace

// from_chars never looks at the locale and does not allocate, which matters when a
// host saves or loads a project with many instances. It takes neither leading
// blanks nor a "+", so those are handled here as stream extraction would.
double readNumber(std::string_view text, double fallback)
{
    if (text.empty() || text == "-")
        return fallback;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            return fallback;
    }
    double value = 0.0;
    if (!readDecimal(text.data() + i, text.data() + text.size(), value) || !std::isfinite(value))
        return fallback;
    return value;
}

std::string formatReal(double x)
{
    if (x == -1.0)
        return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    for (char& c : buffer) {
        if (c == '\0')
            break;
        if (c == ',')
            c = '.';
    }
    return buffer;
}

std::string formatShortestReal(double x)
{
    if (x == -1.0)
        return "-";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : formatReal(x);
}

int32_t readInteger(std::string_view text, int32_t fallback, int32_t lo, int32_t hi)
{
    const double value = std::trunc(readNumber(text, fallback));
    if (value <= lo)
        return lo;
    if (value >= hi)
        return hi;
    return static_cast<int32_t>(value);
}

} // namespace rotanova
