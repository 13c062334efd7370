/*
 * Turns MIDI events into text and back: one line of four decimal numbers per event for storage,
 * and a readable phrase for messages. The file functions only open the path and pass the stream
 * on, so the format is defined by the stream writer and reader alone. Reading reports failure
 * through its return value and an error text.
 */
#include "MidiEventLine.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace rotanova::hosts {

bool operator==(const MidiEventLine& a, const MidiEventLine& b)
{
    return a.frame == b.frame && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2;
}

std::string describe(const MidiEventLine& event)
{
    // The high nibble is the message kind, the low one the zero-based channel: status 0x93 prints
    // as note-on, ch 4. A note-on with velocity 0 keeps that name.
    const int kind = event.status & 0xF0;
    const char* name = kind == 0x90 ? "note-on" : kind == 0x80 ? "note-off" : "status";
    char text[128];
    if (kind == 0x90 || kind == 0x80)
        std::snprintf(text, sizeof text, "frame %lld %s ch %d key %d vel %d", static_cast<long long>(event.frame), name,
                      (event.status & 0x0F) + 1, event.data1, event.data2);
    else
        std::snprintf(text, sizeof text, "frame %lld status 0x%02X data %d %d", static_cast<long long>(event.frame),
                      event.status, event.data1, event.data2);
    return text;
}

void writeEventLines(std::ostream& out, const std::vector<MidiEventLine>& events)
{
    for (const MidiEventLine& e : events)
        out << e.frame << ' ' << e.status << ' ' << e.data1 << ' ' << e.data2 << '\n';
}

bool writeEventLinesToFile(const std::string& path, const std::vector<MidiEventLine>& events)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    writeEventLines(out, events);
    return static_cast<bool>(out);
}

bool readEventLines(std::istream& in, std::vector<MidiEventLine>& events, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Binary mode can leave the CR of a CRLF ending in place.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        std::istringstream fields(line);
        MidiEventLine e;
        std::string rest;
        // A fifth token rejects the line just as a missing number does.
        if (!(fields >> e.frame >> e.status >> e.data1 >> e.data2) || (fields >> rest)) {
            error = "line " + std::to_string(number) + " is not \"<frame> <status> <data1> <data2>\": " + line;
            return false;
        }
        // Appended without clearing, so events read before a bad line stay in the vector.
        events.push_back(e);
    }
    return true;
}

bool readEventLinesFromFile(const std::string& path, std::vector<MidiEventLine>& events, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return readEventLines(in, events, error);
}

} // namespace rotanova::hosts
