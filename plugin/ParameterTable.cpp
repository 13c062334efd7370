/*
 * Builds a parameter's declaration from its index: the four fixed ones are spelled out, while ring
 * ones are computed from a slot table shared by all rings, with range and hints read from the
 * field the slot names.
 */
#include "ParameterTable.hpp"

#include "RingFields.hpp"

namespace rotanova {

namespace {

uint32_t hintsOf(const RingField& field)
{
    switch (field.kind) {
    case RingFieldKind::integer:
        return kHintAutomatable | kHintInteger;
    case RingFieldKind::flag:
        return kHintAutomatable | kHintBoolean | kHintInteger;
    default:
        return kHintAutomatable;
    }
}

} // namespace

bool describeParameter(uint32_t index, ParameterInfo& info)
{
    // Resetting first means a refused index leaves plain defaults, and a ring parameter keeps an
    // empty unit and a fallback of 0.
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
    // Rings lie one after another, kParametersPerRing indices each: an offset of
    // kParametersPerRing + 2 gives ring 1, slot 2, shown as "Ring 2" because names count from 1.
    const uint32_t ring = (index - kFirstRingParameter) / kParametersPerRing;
    const RingParameterSlot& shape = kRingParameters[(index - kFirstRingParameter) % kParametersPerRing];
    const std::string number = std::to_string(ring + 1);
    info.name = "Ring " + number + " " + shape.word;
    info.shortName = "R" + number + " " + shape.word;
    info.symbol = "ring" + number + "_" + shape.symbolWord;
    const RingField& field = ringField(shape.field);
    info.minimum = static_cast<float>(field.minimum);
    info.maximum = static_cast<float>(field.maximum);
    info.hints = hintsOf(field);
    return true;
}

} // namespace rotanova
