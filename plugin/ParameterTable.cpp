#include "ParameterTable.hpp"

namespace rotanova {

namespace {

struct RingParameterShape {
    const char* word;
    const char* symbolWord;
    float minimum;
    float maximum;
    uint32_t hints;
};

const RingParameterShape kRingShapes[kParametersPerRing] = {
    {"Hits", "hits", 0.0f, 64.0f, kHintAutomatable | kHintInteger},
    {"Steps", "steps", 2.0f, 64.0f, kHintAutomatable | kHintInteger},
    {"Rotation", "rotation", 0.0f, 63.0f, kHintAutomatable | kHintInteger},
    {"Velocity", "velocity", 0.0f, 1.0f, kHintAutomatable},
    {"Chance", "chance", 0.0f, 1.0f, kHintAutomatable},
    {"Mute", "mute", 0.0f, 1.0f, kHintAutomatable | kHintBoolean | kHintInteger},
};

} // namespace

bool describeParameter(uint32_t index, ParameterInfo& info)
{
    info = ParameterInfo{};
    switch (index) {
    case kParamSwing:
        info = {"Swing", "", "swing", "steps", 0.0f, 0.5f, 0.0f, kHintAutomatable};
        return true;
    case kParamChannel:
        info = {"MIDI Channel", "Channel", "channel", "", 1.0f, 16.0f, 1.0f, kHintAutomatable | kHintInteger};
        return true;
    case kParamPlayhead:
        info = {"Playhead", "", "playhead", "", -1.0f, 2047.0f, -1.0f, kHintInteger | kHintOutput};
        return true;
    case kParamRunning:
        info = {"Running", "", "running", "", 0.0f, 2.0f, 0.0f, kHintInteger | kHintOutput};
        return true;
    default:
        break;
    }
    if (index >= kParameterCount)
        return false;
    const uint32_t ring = (index - kFirstRingParameter) / kParametersPerRing;
    const RingParameterShape& shape = kRingShapes[(index - kFirstRingParameter) % kParametersPerRing];
    const std::string number = std::to_string(ring + 1);
    info.name = "Ring " + number + " " + shape.word;
    info.shortName = "R" + number + " " + shape.word;
    info.symbol = "ring" + number + "_" + shape.symbolWord;
    info.minimum = shape.minimum;
    info.maximum = shape.maximum;
    info.hints = shape.hints;
    return true;
}

} // namespace rotanova
