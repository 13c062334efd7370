// rotanova-render: reads engine documents the way the plug-in does.
//   rotanova-render --print-document [FILE]
// prints the document the plug-in would write back for FILE (or standard input),
// given as plain text or as the base64 "engine" state value.

#include "Base64.hpp"
#include "EngineDocument.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kUsageError = 2;

void printUsage()
{
    std::cerr << "usage: rotanova-render --print-document [FILE]\n";
}

bool readInput(const char* path, std::string& text)
{
    if (path == nullptr || std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Plain text when it starts with the header, else the base64 state value.
std::string documentText(const std::string& input)
{
    if (input.rfind("rotanova 1", 0) == 0)
        return input;
    return rotanova::base64Decode(input.data(), input.size());
}

int printDocument(const char* path)
{
    std::string input;
    if (!readInput(path, input)) {
        std::cerr << "rotanova-render: cannot read " << path << "\n";
        return kUsageError;
    }
    auto state = std::make_unique<rotanova::EngineState>();
    if (!rotanova::parseEngineDocument(documentText(input), *state)) {
        std::cerr << "not an engine document\n";
        return kUsageError;
    }
    std::cout << rotanova::writeEngineDocument(*state);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--print-document") == 0 && argc <= 3)
        return printDocument(argc == 3 ? argv[2] : nullptr);
    printUsage();
    return kUsageError;
}
