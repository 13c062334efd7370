// rotanova-compare-events: compares two files of event lines and says where
// they part.
//   rotanova-compare-events [--stop-at FRAME] [--before FRAME] WHAT EXPECTED ACTUAL
// With --stop-at, the transport stopped at FRAME: the expected events are those
// before FRAME, then a note-off at FRAME for every note they leave sounding.
// With --before, only the events of both files before FRAME count (a recording
// that went on past the end of the render).
// Exit status 0 when the events agree, 1 when not, 2 on a usage or read error.

#include "EventComparison.hpp"
#include "SoundingNotes.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace rotanova::hosts;
    int64_t stopAt = -1;
    int64_t before = -1;
    int first = 1;
    while (first + 1 < argc
           && (std::strcmp(argv[first], "--stop-at") == 0 || std::strcmp(argv[first], "--before") == 0)) {
        (std::strcmp(argv[first], "--stop-at") == 0 ? stopAt : before) = std::atoll(argv[first + 1]);
        first += 2;
    }
    if (argc - first != 3) {
        std::cerr << "usage: rotanova-compare-events [--stop-at FRAME] [--before FRAME] WHAT EXPECTED ACTUAL\n";
        return 2;
    }
    const char* what = argv[first];
    std::vector<MidiEventLine> expected, actual;
    std::string error;
    if (!readEventLinesFromFile(argv[first + 1], expected, error)
        || !readEventLinesFromFile(argv[first + 2], actual, error)) {
        std::cerr << "FAIL: " << error << "\n";
        return 2;
    }
    if (before >= 0) {
        expected = eventsBetween(expected, 0, before);
        actual = eventsBetween(actual, 0, before);
    }
    if (stopAt >= 0) {
        expected = eventsBetween(expected, 0, stopAt);
        const auto releases = releasesAt(soundingNotes(expected), stopAt);
        if (releases.empty()) {
            std::cerr << "FAIL: " << what << ": nothing sounds at frame " << stopAt << ", so the stop proves nothing\n";
            return 1;
        }
        expected.insert(expected.end(), releases.begin(), releases.end());
    }
    if (expected.empty()) {
        std::cerr << "FAIL: " << what << ": the expected file holds no events\n";
        return 1;
    }
    const std::string difference = compareEvents(what, expected, actual);
    if (!difference.empty()) {
        std::cerr << "FAIL: " << difference << "\n";
        return 1;
    }
    std::cout << what << ": " << actual.size() << " events, as expected\n";
    return 0;
}
