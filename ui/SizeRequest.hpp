#pragma once
// The page's "size" request: it reports its inner size and the size it wants, in page
// pixels; the window's current width over the inner width converts page pixels into
// native pixels (for both sides, so the page's proportions hold).

#include <optional>
#include <string>

namespace rotanova {

struct WindowSize {
    unsigned width = 0;
    unsigned height = 0;
};

constexpr double kMaximumWindowSide = 8000.0;

// The new window size in native pixels, or nothing when the request is malformed,
// out of range, or would leave the window as it is.
std::optional<WindowSize> sizeForRequest(const std::string& arguments, WindowSize current);

} // namespace rotanova
