// rotanova-compare-events: compares two files of event lines and says where
// they part.  rotanova-compare-events WHAT EXPECTED ACTUAL
// Exit status 0 when they hold the same events, 1 when not, 2 on a read error.

#include "EventComparison.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace rotanova::hosts;
    if (argc != 4) {
        std::cerr << "usage: rotanova-compare-events WHAT EXPECTED ACTUAL\n";
        return 2;
    }
    std::vector<MidiEventLine> expected, actual;
    std::string error;
    if (!readEventLinesFromFile(argv[2], expected, error) || !readEventLinesFromFile(argv[3], actual, error)) {
        std::cerr << "FAIL: " << error << "\n";
        return 2;
    }
    if (expected.empty()) {
        std::cerr << "FAIL: " << argv[1] << ": the expected file holds no events\n";
        return 1;
    }
    const std::string difference = compareEvents(argv[1], expected, actual);
    if (!difference.empty()) {
        std::cerr << "FAIL: " << difference << "\n";
        return 1;
    }
    std::cout << argv[1] << ": " << actual.size() << " events, as rotanova-render wrote them\n";
    return 0;
}
