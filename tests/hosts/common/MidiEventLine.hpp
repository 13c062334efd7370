#pragma once
// One MIDI event as every host here writes it, one per line:
// "<absolute frame> <status> <data1> <data2>" in decimal, the frame counted from
// the first frame of the first block. rotanova-render --events writes the same.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace rotanova::hosts {

struct MidiEventLine {
    int64_t frame = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;

    bool isNoteOn() const { return (status & 0xF0) == 0x90 && data2 > 0; }
    bool isNoteOff() const { return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data2 == 0); }
};

bool operator==(const MidiEventLine& a, const MidiEventLine& b);
inline bool operator!=(const MidiEventLine& a, const MidiEventLine& b) { return !(a == b); }

// "frame 24000 note-on ch 1 key 36 vel 127": for failure messages.
std::string describe(const MidiEventLine& event);

void writeEventLines(std::ostream& out, const std::vector<MidiEventLine>& events);
bool writeEventLinesToFile(const std::string& path, const std::vector<MidiEventLine>& events);

// Reads every well-formed line; returns false and names the line in `error`
// when a line is not four decimal numbers.
bool readEventLines(std::istream& in, std::vector<MidiEventLine>& events, std::string& error);
bool readEventLinesFromFile(const std::string& path, std::vector<MidiEventLine>& events, std::string& error);

} // namespace rotanova::hosts
