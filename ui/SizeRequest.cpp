#include "SizeRequest.hpp"

#include <charconv>
#include <cmath>

namespace rotanova {

namespace {

// Reads up to `count` blank-separated decimal numbers in the "C" locale, as
// sscanf("%lf %lf ...") would, and returns how many it read.
int readNumbers(const std::string& text, double* numbers, int count)
{
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        while (position != end && (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
            ++position;
        const std::from_chars_result result = std::from_chars(position, end, numbers[i]);
        if (result.ec != std::errc())
            return i;
        position = result.ptr;
    }
    return count;
}

} // namespace

std::optional<WindowSize> sizeForRequest(const std::string& arguments, WindowSize current)
{
    double numbers[4];
    if (readNumbers(arguments, numbers, 4) < 4)
        return std::nullopt;
    const double innerWidth = numbers[0], innerHeight = numbers[1];
    const double wantedWidth = numbers[2], wantedHeight = numbers[3];
    for (double number : numbers) {
        if (!std::isfinite(number))
            return std::nullopt;
    }
    if (innerWidth < 50 || innerHeight < 50 || wantedWidth < 200 || wantedHeight < 150)
        return std::nullopt;

    const double ratio = static_cast<double>(current.width) / innerWidth;
    const double newWidth = std::round(wantedWidth * ratio);
    const double newHeight = std::round(wantedHeight * ratio);
    // A window of no size cannot show the page or be given one back by the user.
    if (newWidth > kMaximumWindowSide || newHeight > kMaximumWindowSide || newWidth < 1 || newHeight < 1)
        return std::nullopt;
    const WindowSize wanted{static_cast<unsigned>(newWidth), static_cast<unsigned>(newHeight)};
    if (wanted.width == current.width && wanted.height == current.height)
        return std::nullopt;
    return wanted;
}

} // namespace rotanova
