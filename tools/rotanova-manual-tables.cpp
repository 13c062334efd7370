// Writes the parts of the user manual that the code decides: the table of host
// parameters (as the plug-in declares them, defaults included) and the list of
// factory programs (as hosts list them). Each part sits in the manual between two
// marker comments; the text between them is replaced, everything else is kept.
//
//   rotanova-manual-tables                  both parts on standard output
//   rotanova-manual-tables --out FILE       FILE's generated parts rewritten
//   rotanova-manual-tables --check FILE     exit status 1 when they are out of date

#include "FactoryPrograms.hpp"
#include "ParameterTable.hpp"
#include "RotanovaEngine.hpp"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace rotanova;

std::string number(float x)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

// What a musician may do with the parameter, from its hint bits.
std::string kindOf(uint32_t hints)
{
    if (hints & kHintOutput)
        return "read only: the plug-in reports it";
    if (hints & kHintBoolean)
        return "on (1) or off (0)";
    if (hints & kHintInteger)
        return "whole numbers";
    return "any value in the range";
}

std::string cell(const std::string& text) { return text.empty() ? " " : text; }

std::string parameterTable()
{
    const RotanovaEngine engine; // its parameter values are the declared defaults
    std::string out = "| # | Name | Short name | Symbol | Range | Default | Values |\n";
    out += "|---:|---|---|---|---|---:|---|\n";
    for (uint32_t index = 0; index < kParameterCount; ++index) {
        ParameterInfo info;
        if (!describeParameter(index, info))
            continue;
        const float fallback = index < kFirstRingParameter ? info.fallback : engine.parameterValue(index);
        std::string range = number(info.minimum) + " to " + number(info.maximum);
        if (!info.unit.empty())
            range += " " + info.unit;
        out += "| " + std::to_string(index) + " | " + info.name + " | " + cell(info.shortName) + " | `" + info.symbol
            + "` | " + range + " | " + number(fallback) + " | " + kindOf(info.hints) + " |\n";
    }
    return out;
}

std::string programTable()
{
    std::string out = "| Program | Name | Name in VST3 hosts | Kind | Group |\n";
    out += "|---:|---|---|---|---|\n";
    for (uint32_t index = 0; index < factoryProgramCount(); ++index) {
        const FactoryProgram* program = factoryProgram(index);
        const std::string kind = program->kind;
        const std::string shownKind = kind == "drums" ? "Drums" : kind == "melodic" ? "Melodic" : "the default song";
        const std::string ascii = std::strcmp(program->name, program->asciiName) == 0 ? "" : program->asciiName;
        out += "| " + std::to_string(index) + " | " + program->name + " | " + cell(ascii) + " | " + shownKind + " | "
            + cell(program->group) + " |\n";
    }
    return out;
}

struct Part {
    const char* name;
    std::string (*write)();
};

const Part kParts[] = {
    {"parameters", parameterTable},
    {"factory programs", programTable},
};

std::string beginMarker(const Part& part) { return std::string("<!-- begin generated ") + part.name + " -->"; }
std::string endMarker(const Part& part) { return std::string("<!-- end generated ") + part.name + " -->"; }

// The manual with every generated part written anew; false when a marker is missing.
bool rewrite(const std::string& manual, std::string& out, std::string& problem)
{
    out = manual;
    for (const Part& part : kParts) {
        const std::string begin = beginMarker(part);
        const std::string end = endMarker(part);
        const std::size_t from = out.find(begin);
        const std::size_t to = from == std::string::npos ? std::string::npos : out.find(end, from);
        if (to == std::string::npos) {
            problem = "no \"" + begin + "\" followed by \"" + end + "\"";
            return false;
        }
        const std::size_t inner = from + begin.size();
        out.replace(inner, to - inner, "\n\n" + part.write() + "\n");
    }
    return true;
}

bool readFile(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 1) {
        for (const Part& part : kParts) {
            const std::string text = beginMarker(part) + "\n\n" + part.write() + "\n" + endMarker(part) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
        return 0;
    }
    const bool write = argc == 3 && std::strcmp(argv[1], "--out") == 0;
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!write && !check) {
        std::fprintf(stderr, "usage: %s [--out FILE | --check FILE]\n", argv[0]);
        return 2;
    }
    std::string manual;
    if (!readFile(argv[2], manual)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 2;
    }
    std::string fresh;
    std::string problem;
    if (!rewrite(manual, fresh, problem)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], problem.c_str());
        return 2;
    }
    if (check) {
        if (fresh == manual)
            return 0;
        std::fprintf(stderr,
                     "%s: the parameter table or the program list is not what the code gives: rewrite them with "
                     "`cmake --build <build folder> --target manual-tables` and commit the manual\n",
                     argv[2]);
        return 1;
    }
    if (fresh == manual)
        return 0;
    std::ofstream file(argv[2], std::ios::binary);
    file << fresh;
    return file.good() ? 0 : 2;
}
