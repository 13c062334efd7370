// rotanova-render: renders engine documents through the run callback the audio
// thread runs, and prints documents the way the plug-in reads them.
//
//   rotanova-render [--engine FILE] [--bars N] [--tempo BPM] [--rate HZ] [--block FRAMES]
//                   [--seed N] [--start-beat B] [--input FILE] [--out FILE.mid] [--events FILE]
//   rotanova-render --print-document [FILE]
//   rotanova-render --print-built-in-document
//
// Documents (FILE or "-" for standard input) are taken as plain text when they
// start with "rotanova 1", else as the base64 "engine" state value.

#include "Base64.hpp"
#include "DefaultEngineDocument.hpp"
#include "EngineDocument.hpp"
#include "Render.hpp"
#include "RotanovaEngine.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exit status for trouble on the way in: bad arguments, or a document or event list that cannot be
// read or parsed.
constexpr int kUsageError = 2;
// Exit status when the render itself ran but a result file could not be written.
constexpr int kOutputError = 1;

void printUsage()
{
    std::cerr << "usage: rotanova-render [--engine FILE] [--bars N] [--tempo BPM] [--rate HZ] [--block FRAMES]\n"
                 "                       [--seed N] [--start-beat B] [--input FILE] [--out FILE.mid] [--events FILE]\n"
                 "       rotanova-render --print-document [FILE]\n"
                 "       rotanova-render --print-built-in-document\n"
                 "Renders the engine document FILE (default: the built-in document) to a Standard MIDI File\n"
                 "(--out) and/or a list of the MIDI events written, one per line: frame status data1 data2\n"
                 "(--events). At least one of --out and --events is required. Defaults: 4 bars, 120 BPM,\n"
                 "48000 Hz, 64-frame blocks, start beat 0, a seed from the clock. --input FILE plays MIDI\n"
                 "into the plug-in, in the lines --events writes (frame from the start of the render,\n"
                 "status, data1, data2, in decimal); what passes through is written with the rest.\n";
}

// Reads the whole input into text. A null path means standard input, just as "-" does;
// loadDocument passes null on when --print-document has no FILE.
bool readInput(const char* path, std::string& text)
{
    if (path == nullptr || std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    // Binary mode keeps the bytes as stored, with no line-end translation on platforms that do it.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

// Plain text when it starts with the header, else the base64 state value.
std::string documentText(const std::string& input)
{
    // rfind from position 0 can match only at the very start, so this is a prefix test that never
    // searches the rest. Even one blank before the header sends the input to the base64 decoder.
    if (input.rfind("rotanova 1", 0) == 0)
        return input;
    return rotanova::base64Decode(input.data(), input.size());
}

// Reads and parses FILE; on failure prints why and returns false.
bool loadDocument(const char* path, std::string& text, rotanova::EngineState& state)
{
    std::string input;
    const char* name = path == nullptr || std::strcmp(path, "-") == 0 ? "standard input" : path;
    if (!readInput(path, input)) {
        std::cerr << "rotanova-render: cannot read " << name << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // The caller gets the decoded plain text, not the raw input; render relies on this when it
    // encodes the text again for setState.
    text = documentText(input);
    if (!rotanova::parseEngineDocument(text, state)) {
        std::cerr << "rotanova-render: " << name
                  << " is not an engine document (neither its text nor its base64 value starts with \"rotanova 1\")\n";
        return false;
    }
    return true;
}

// The loaded text itself is dropped: the output is written from the parsed state, so it can differ
// from the input's own bytes.
int printDocument(const char* path)
{
    auto state = std::make_unique<rotanova::EngineState>();
    std::string text;
    if (!loadDocument(path, text, *state))
        return kUsageError;
    std::cout << rotanova::writeEngineDocument(*state);
    return 0;
}

// Accepts a finite number that fills the whole argument: "120x" stops at the x, "1e999" sets
// errno, and "inf" and "nan", which strtod reads happily, fail isfinite. out is left alone on
// failure.
bool parseReal(const char* text, double& out)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool parseUnsigned(const char* text, unsigned long long max, unsigned long long& out)
{
    // strtoull skips blanks and takes a sign, so "-1" would wrap to 18446744073709551615.
    // Demanding a digit first refuses that and the empty string, and guarantees that at least one
    // character is converted.
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno != 0 || value > max)
        return false;
    out = value;
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the state is tested, because buffered bytes may reach the disk only now and a
    // failed flush must count as a failed write.
    out.close();
    return static_cast<bool>(out);
}

// Lines of four decimal numbers: frame status data1 data2, frames from the start of the
// render; blank lines are skipped. False, with the line number, on any other line.
bool readIncoming(const char* path, std::vector<rotanova::RenderedEvent>& incoming)
{
    std::string text;
    const char* name = std::strcmp(path, "-") == 0 ? "standard input" : path;
    if (!readInput(path, text)) {
        std::cerr << "rotanova-render: cannot read " << name << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    // The counter also advances on skipped blank lines, so the number in the message matches the
    // one a text editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        // The carriage return is in the set so that an empty line of a CRLF file counts as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream fields(line);
        unsigned long long frame = 0;
        unsigned status = 0;
        unsigned data1 = 0;
        unsigned data2 = 0;
        std::string rest;
        // Reading into an unsigned type accepts a minus sign and wraps, so a frame of "-1" would
        // become a huge number; the search for '-' refuses it. A fifth field lands in rest and
        // fails the line. "0 144 60 100" passes, as 144 lies within 0x80 to 0xEF.
        if (!(fields >> frame >> status >> data1 >> data2) || (fields >> rest) || status < 0x80 || status > 0xEF
            || data1 > 127 || data2 > 127 || line.find('-') != std::string::npos) {
            std::cerr << "rotanova-render: " << name << " line " << number
                      << " is not \"frame status data1 data2\" (a channel message, in decimal)\n";
            return false;
        }
        incoming.push_back(rotanova::RenderedEvent{frame, static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                                                   static_cast<uint8_t>(data2)});
    }
    // A host hands a block's events over in frame order.
    std::stable_sort(
        incoming.begin(), incoming.end(),
        [](const rotanova::RenderedEvent& a, const rotanova::RenderedEvent& b) { return a.frame < b.frame; });
    // The sort is stable, so lines with the same frame keep their file order: a note-off listed
    // ahead of a note-on still comes first.
    return true;
}

// The pointers refer to argv's own strings, and null means that the option was not given. Settings
// not named on the command line keep the defaults of RenderSettings.
struct Options {
    const char* engine = nullptr;
    const char* input = nullptr;
    const char* out = nullptr;
    const char* events = nullptr;
    // Tells "--seed 0" apart from no seed at all.
    bool seedGiven = false;
    uint32_t seed = 0;
    rotanova::RenderSettings settings;
};

// False on any argument that is unknown, lacks its value or is out of range.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Every option takes a value, so a name in last place fails here whatever it is. The value
        // is taken unseen: "--out --events" writes to a file called "--events". A repeated option
        // keeps its last value.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        unsigned long long whole = 0;
        double real = 0.0;
        if (name == "--engine") {
            options.engine = value;
        } else if (name == "--input") {
            options.input = value;
        } else if (name == "--out") {
            options.out = value;
        } else if (name == "--events") {
            options.events = value;
        } else if (name == "--bars") {
            if (!parseUnsigned(value, 100000, whole) || whole == 0)
                return false;
            options.settings.bars = static_cast<double>(whole);
        } else if (name == "--tempo") {
            if (!parseReal(value, real) || real <= 0.0 || real > 10000.0)
                return false;
            options.settings.tempo = real;
        } else if (name == "--rate") {
            if (!parseUnsigned(value, 10000000, whole) || whole == 0)
                return false;
            options.settings.sampleRate = static_cast<double>(whole);
        } else if (name == "--block") {
            // At most 1048576 frames, which fits the uint32_t below.
            if (!parseUnsigned(value, 1u << 20, whole) || whole == 0)
                return false;
            options.settings.blockFrames = static_cast<uint32_t>(whole);
        } else if (name == "--seed") {
            // Zero is a valid seed, unlike a zero count of bars or frames.
            if (!parseUnsigned(value, 0xFFFFFFFFull, whole))
                return false;
            options.seedGiven = true;
            options.seed = static_cast<uint32_t>(whole);
        } else if (name == "--start-beat") {
            if (!parseReal(value, real) || real < 0.0 || real > 1.0e9)
                return false;
            options.settings.startBeat = real;
        } else {
            return false;
        }
    }
    // With no arguments the loop never runs and this fails, so main prints the usage.
    return options.out != nullptr || options.events != nullptr;
}

int render(const Options& options)
{
    auto engine = std::make_unique<rotanova::RotanovaEngine>();
    if (options.engine != nullptr) {
        auto state = std::make_unique<rotanova::EngineState>();
        std::string text;
        // The state is parsed only to check the document before anything is rendered; the engine
        // is handed the text instead.
        if (!loadDocument(options.engine, text, *state))
            return kUsageError;
        // The way a host hands a document over: the base64 "engine" state, taken
        // over by the first block.
        engine->setState("engine", rotanova::base64Encode(text).c_str());
    }
    std::vector<rotanova::RenderedEvent> incoming;
    if (options.input != nullptr && !readIncoming(options.input, incoming))
        return kUsageError;
    if (options.seedGiven)
        engine->setRandomState(options.seed);
    // Asked of the engine because options.seed stays 0 without --seed, and taken before activate
    // and the render, so the summary reports the state they started from.
    const uint32_t seed = engine->randomState();
    engine->activate();

    const std::vector<rotanova::RenderedEvent> events = rotanova::renderEvents(*engine, options.settings, incoming);

    // Both results come from the same event list. This one is written first, so it stays on disk
    // if the event list then fails.
    if (options.out != nullptr && !writeFile(options.out, rotanova::standardMidiFile(events, options.settings))) {
        std::cerr << "rotanova-render: cannot write " << options.out << ": " << std::strerror(errno) << "\n";
        return kOutputError;
    }
    if (options.events != nullptr) {
        std::ostringstream lines;
        // Widened to unsigned because a stream prints a uint8_t as a character, not as a number.
        for (const rotanova::RenderedEvent& e : events)
            lines << e.frame << ' ' << unsigned{e.status} << ' ' << unsigned{e.data1} << ' ' << unsigned{e.data2}
                  << '\n';
        if (!writeFile(options.events, lines.str())) {
            std::cerr << "rotanova-render: cannot write " << options.events << ": " << std::strerror(errno) << "\n";
            return kOutputError;
        }
    }

    const double bars = options.settings.bars;
    // When both files are written, the summary names only the --out file.
    std::cout << "rotanova-render: wrote " << rotanova::countNotes(events) << " notes over " << bars
              << (bars == 1.0 ? " bar" : " bars") << " at " << options.settings.tempo << " BPM (seed " << seed
              << ") to " << (options.out != nullptr ? options.out : options.events) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The document every new instance starts with, exactly as the plug-in holds it.
    if (argc == 2 && std::strcmp(argv[1], "--print-built-in-document") == 0) {
        std::cout << rotanova::defaultEngineDocument();
        return 0;
    }
    // Recognised only as the first argument; anywhere else parseOptions refuses it as an unknown
    // name.
    if (argc >= 2 && std::strcmp(argv[1], "--print-document") == 0) {
        if (argc > 3) {
            printUsage();
            return kUsageError;
        }
        return printDocument(argc == 3 ? argv[2] : nullptr);
    }
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage();
        return kUsageError;
    }
    return render(options);
}
