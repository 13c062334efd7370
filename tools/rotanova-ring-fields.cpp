// Writes the ring field table and the parameter layout as JSON, for the editor page,
// which is built from it instead of keeping its own copy. The page holds the output
// as page/src/model/ring-fields.json; a test fails when that copy is out of date.
//
//   rotanova-ring-fields                 the JSON on standard output
//   rotanova-ring-fields --out FILE      written to FILE
//   rotanova-ring-fields --check FILE    exit status 1 when FILE holds anything else

#include "ParameterLayout.hpp"
#include "RingFields.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace rotanova;

const char* kindWord(RingFieldKind kind)
{
    switch (kind) {
    case RingFieldKind::integer:
        return "integer";
    case RingFieldKind::real:
        return "real";
    case RingFieldKind::optionalReal:
        return "optionalReal";
    case RingFieldKind::flag:
        return "flag";
    case RingFieldKind::lengthList:
        return "lengthList";
    case RingFieldKind::playedList:
        return "playedList";
    case RingFieldKind::rate:
        return "rate";
    }
    return "";
}

// The shortest text that reads back as the same number, as JavaScript writes it.
std::string number(double x)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// The texts a rate field takes, slowest first.
std::string rateTexts()
{
    std::string out = ", \"values\": [";
    for (std::size_t i = 0; i < kRingRateCount; ++i)
        out += (i == 0 ? "" : ", ") + quoted(ringRateText(kRingRates[i]).c_str());
    return out + "]";
}

std::string describe()
{
    std::string out = "{\n";
    out += "  \"source\": \"written by tools/rotanova-ring-fields.cpp from engine/RingFields.hpp and "
           "engine/ParameterLayout.hpp: do not edit\",\n";
    out += "  \"maxRings\": " + std::to_string(kMaxRings) + ",\n";
    out += "  \"ringFields\": [\n";
    for (std::size_t i = 0; i < kRingFieldCount; ++i) {
        const RingField& f = kRingFields[i];
        out += "    {\"key\": " + quoted(f.key) + ", \"kind\": " + quoted(kindWord(f.kind))
            + ", \"default\": " + number(f.fallback) + ", \"minimum\": " + number(f.minimum)
            + ", \"maximum\": " + number(f.maximum) + (f.writtenWhenDefault ? "" : ", \"optional\": true")
            + (f.kind == RingFieldKind::rate ? rateTexts() : "") + "}";
        out += i + 1 < kRingFieldCount ? ",\n" : "\n";
    }
    out += "  ],\n";
    out += "  \"parameters\": {\n";
    out += "    \"count\": " + std::to_string(kParameterCount) + ",\n";
    out += "    \"swing\": " + std::to_string(kParamSwing) + ",\n";
    out += "    \"channel\": " + std::to_string(kParamChannel) + ",\n";
    out += "    \"playhead\": " + std::to_string(kParamPlayhead) + ",\n";
    out += "    \"running\": " + std::to_string(kParamRunning) + ",\n";
    out += "    \"ringFirst\": " + std::to_string(kFirstRingParameter) + ",\n";
    out += "    \"perRing\": " + std::to_string(kParametersPerRing) + ",\n";
    out += "    \"ring\": [\n";
    for (uint32_t k = 0; k < kParametersPerRing; ++k) {
        const RingParameterSlot& slot = kRingParameters[k];
        out += "      {\"field\": " + quoted(ringField(slot.field).key) + ", \"symbol\": " + quoted(slot.symbolWord)
            + ", \"name\": " + quoted(slot.word) + "}";
        out += k + 1 < kParametersPerRing ? ",\n" : "\n";
    }
    out += "    ]\n";
    out += "  }\n";
    out += "}\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string text = describe();
    if (argc == 1) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--out") == 0) {
        std::ofstream file(argv[2], std::ios::binary);
        file << text;
        return file.good() ? 0 : 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream file(argv[2], std::ios::binary);
        const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (held == text)
            return 0;
        std::fprintf(stderr,
                     "%s is not what the ring field table gives: rewrite it with "
                     "`cmake --build <build folder> --target ring-fields-json` and commit it\n",
                     argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: %s [--out FILE | --check FILE]\n", argv[0]);
    return 2;
}
