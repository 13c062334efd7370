#include "NumberText.hpp"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace rotanova {

double readNumber(std::string_view text, double fallback)
{
    if (text.empty() || text == "-")
        return fallback;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (in.fail() || !std::isfinite(value))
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
