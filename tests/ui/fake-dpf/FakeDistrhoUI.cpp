#include "DistrhoUI.hpp"

#include <cstdarg>
#include <cstdio>

namespace DISTRHO {

namespace {

std::uintptr_t nextHandle = 0x1000;

} // namespace

double nextScaleFactor = 1.0;

std::vector<std::string>& loggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string>& frameworkCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void d_stderr(const char* format, ...)
{
    char line[4096];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 4095 characters is cut off, not written past the buffer.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    loggedLines().push_back(line);
}

UI::UI(uint width, uint height, bool)
    : width_(width)
    , height_(height)
    , scaleFactor_(nextScaleFactor)
{
    // Each UI gets its own non-zero handle, starting at 0x1000.
    window_.handle = nextHandle++;
}

UI::~UI() = default;

void UI::setSize(uint width, uint height)
{
    // An unchanged size is neither recorded nor reported, which also stops an onResize that asks
    // for the same size again from recursing.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    frameworkCalls().push_back("setsize " + std::to_string(width) + " " + std::to_string(height));
    onResize(ResizeEvent{width, height});
}

void UI::editParameter(uint32_t index, bool started)
{
    frameworkCalls().push_back("editparam " + std::to_string(index) + (started ? " begin" : " end"));
}

void UI::setParameterValue(uint32_t index, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "setparam %u %g", index, value);
    frameworkCalls().push_back(text);
}

void UI::setState(const char* key, const char* value)
{
    frameworkCalls().push_back(std::string("setstate ") + key + "=" + value);
}

bool UI::requestStateFile(const char* key)
{
    frameworkCalls().push_back(std::string("reqstatefile ") + key);
    // The request is recorded but reported as not granted.
    return false;
}

void UI::sendNote(uint8_t channel, uint8_t note, uint8_t velocity)
{
    frameworkCalls().push_back("sendnote " + std::to_string(channel) + " " + std::to_string(note) + " "
                               + std::to_string(velocity));
}

void UI::sampleRateChanged(double) { }

void UI::onResize(const ResizeEvent&) { }

} // namespace DISTRHO
