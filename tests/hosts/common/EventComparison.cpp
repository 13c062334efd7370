/*
 * Walks two event lists in step up to the first pair that differs, and builds a message from that
 * one position. Events are matched by index, never by searching, so one extra event at the front
 * makes the lists part right there. A second helper cuts a stretch out of a recording for such a
 * comparison.
 */
#include "EventComparison.hpp"

#include <algorithm>
#include <sstream>

namespace rotanova::hosts {

namespace {

// Shows up to two events before `at` and two after it: 3 to 7 for at = 5. When the list ended at
// `at`, only the earlier ones appear and none is marked.
void listAround(std::ostringstream& out, const char* title, const std::vector<MidiEventLine>& events, size_t at)
{
    const size_t first = at >= 2 ? at - 2 : 0;
    const size_t last = std::min(events.size(), at + 3);
    out << "\n  " << title << ":";
    if (first == last)
        out << " (none)";
    for (size_t i = first; i < last; ++i)
        out << "\n    " << (i == at ? "> " : "  ") << "#" << i << " " << describe(events[i]);
}

} // namespace

std::string compareEvents(const std::string& what, const std::vector<MidiEventLine>& expected,
                          const std::vector<MidiEventLine>& actual, int64_t frameTolerance)
{
    auto same = [frameTolerance](const MidiEventLine& a, const MidiEventLine& b) {
        const int64_t distance = a.frame > b.frame ? a.frame - b.frame : b.frame - a.frame;
        return distance <= frameTolerance && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2;
    };
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && same(expected[at], actual[at]))
        ++at;
    if (at == expected.size() && at == actual.size())
        return {};

    std::ostringstream out;
    out << what;
    if (frameTolerance > 0)
        out << " (frames within " << frameTolerance << ")";
    out << ": rotanova-render wrote " << expected.size() << " events, the host got " << actual.size()
        << "; first difference at event #" << at << ": expected ";
    out << (at < expected.size() ? describe(expected[at]) : std::string("no more events"));
    out << ", got " << (at < actual.size() ? describe(actual[at]) : std::string("no more events"));
    listAround(out, "expected", expected, at);
    listAround(out, "got", actual, at);
    return out.str();
}

std::vector<MidiEventLine> eventsBetween(const std::vector<MidiEventLine>& events, int64_t from, int64_t to)
{
    std::vector<MidiEventLine> result;
    for (MidiEventLine e : events) {
        if (e.frame < from || e.frame >= to)
            continue;
        // The loop variable is a copy, so the caller's list keeps its frames.
        e.frame -= from;
        result.push_back(e);
    }
    return result;
}

} // namespace rotanova::hosts
