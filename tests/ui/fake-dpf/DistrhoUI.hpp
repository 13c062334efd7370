#pragma once
// A stand-in for the framework's UI class with the same names and signatures as far as
// the editor uses them. The editor's own sources compile against it unchanged, so the
// tests drive the real editor code without a host or a display and can see every call
// it makes into the framework.

#include "DistrhoPluginInfo.h"

#include <cstdint>
#include <string>
#include <vector>

#define START_NAMESPACE_DISTRHO namespace DISTRHO {
#define END_NAMESPACE_DISTRHO }
#define USE_NAMESPACE_DISTRHO using namespace DISTRHO;
#define DISTRHO_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClassName)                                                     \
    ClassName(const ClassName&) = delete;                                                                              \
    ClassName& operator=(const ClassName&) = delete;

typedef unsigned int uint;

namespace DISTRHO {

// Log lines the editor wrote, newest last.
std::vector<std::string>& loggedLines();
void d_stderr(const char* format, ...);

// What the editor asked of the framework, one text per call, e.g. "setparam 7 0.5".
std::vector<std::string>& frameworkCalls();

// The display scale that the next UI constructed gets (DPF_SCALE_FACTOR and the like).
extern double nextScaleFactor;

class FakeWindow {
public:
    std::uintptr_t getNativeWindowHandle() const noexcept { return handle; }
    std::uintptr_t handle = 0;
};

class UI {
public:
    struct ResizeEvent {
        uint width;
        uint height;
    };

    UI(uint width = 0, uint height = 0, bool automaticallyScaleAndSetAsMinimumSize = false);
    virtual ~UI();

    uint getWidth() const noexcept { return width_; }
    uint getHeight() const noexcept { return height_; }
    double getScaleFactor() const noexcept { return scaleFactor_; }
    void setSize(uint width, uint height);
    const FakeWindow& getWindow() const noexcept { return window_; }

    void editParameter(uint32_t index, bool started);
    void setParameterValue(uint32_t index, float value);
    void setState(const char* key, const char* value);
    bool requestStateFile(const char* key);
    void sendNote(uint8_t channel, uint8_t note, uint8_t velocity);

    // What the framework would call; public here so tests can play the host.
    virtual void parameterChanged(uint32_t index, float value) = 0;
    virtual void stateChanged(const char* key, const char* value) = 0;
    virtual void programLoaded(uint32_t) { }
    virtual void sampleRateChanged(double newSampleRate);
    virtual void uiIdle() { }
    virtual void onResize(const ResizeEvent& event);
    virtual void onDisplay() = 0;

private:
    uint width_ = 0;
    uint height_ = 0;
    double scaleFactor_ = 1.0;
    FakeWindow window_;
};

UI* createUI();

} // namespace DISTRHO
