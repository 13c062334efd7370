/*
 * Reads and writes the engine's settings as a line-based text. parseEngineDocument checks the
 * first line, then hands each further line to readLine, which picks a reader by the line's first
 * word; the ring, melody and lengths lines are cut into items by itemsOf. Ring items are read and
 * written through the ring field table, so both directions share one list of keys, defaults and
 * ranges. writeEngineDocument puts out the settings in a fixed order, with ringLine making each
 * ring's line. Nothing is kept between calls.
 */
#include "EngineDocument.hpp"

#include "NumberText.hpp"
#include "RingFields.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace rotanova {

namespace {

// writeEngineDocument and the built-in default document spell this line out themselves, so a
// change here must be made there too.
constexpr std::string_view kHeader = "rotanova 1";

// The shared lengths line has the same two items as a ring's own length sequence.
constexpr std::size_t kBanksField = ringFieldIndex("banks");
constexpr std::size_t kSeqField = ringFieldIndex("seq");
// ringFieldIndex gives an index outside the table for an unknown name, so renaming either key
// there stops the build here.
static_assert(kBanksField < kRingFieldCount && kSeqField < kRingFieldCount, "the lengths items are ring fields");

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Both views point into the document text, so an item must not outlive it.
struct Item {
    std::string_view name;
    std::string_view value;
};

// Cuts a line into key=value items at runs of white space, skipping the kind word
// and every item without "=".
std::vector<Item> itemsOf(std::string_view line)
{
    std::vector<Item> items;
    std::size_t i = 0;
    bool first = true;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i == start)
            break;
        const std::string_view word = line.substr(start, i - start);
        if (first) {
            first = false;
            continue;
        }
        // The first "=" divides the word: "a=b=c" has the value "b=c", and "seq=" is still an
        // item, with an empty value.
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos)
            continue;
        items.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
    return items;
}

// Exactly "1" sets a flag; "true", "01" and an empty value all clear it.
uint8_t readFlag(std::string_view value) { return value == "1" ? 1 : 0; }

// Every piece between commas is an entry, an empty one reading the entry default; a
// trailing comma adds nothing.
void readLengthList(std::string_view value, LengthSequence& lengths)
{
    // For this field the fallback, minimum and maximum describe a single entry, not the list.
    const RingField& entry = ringField(kSeqField);
    lengths.count = 0;
    std::size_t start = 0;
    // "3,,5," stores three entries: 3, the default and 5, after which start equals the size and
    // the loop ends. An empty value leaves the count at 0, and entries beyond kMaxLengthEntries
    // are ignored.
    while (start < value.size() && lengths.count < kMaxLengthEntries) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        lengths.seq[lengths.count++] = static_cast<int16_t>(
            readInteger(value.substr(start, comma - start), static_cast<int32_t>(entry.fallback),
                        static_cast<int32_t>(entry.minimum), static_cast<int32_t>(entry.maximum)));
        start = comma + 1;
    }
}

// Empty pieces are skipped; an unreadable one reads 60.
void readPoolList(std::string_view value, MelodySettings& melody)
{
    melody.poolCount = 0;
    std::size_t start = 0;
    // After a trailing comma start equals the size and one more pass runs, but its piece is empty
    // and adds nothing. ",60,,62" thus stores 60 and 62, and skipped pieces use up no room in the
    // pool.
    while (start <= value.size() && melody.poolCount < kMaxPoolNotes) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos)
            comma = value.size();
        if (comma > start)
            melody.pool[melody.poolCount++]
                = static_cast<int16_t>(readInteger(value.substr(start, comma - start), 60, 0, 127));
        start = comma + 1;
    }
}

// Drops the fraction and keeps the low 32 bits, so -1 becomes 4294967295 and 4294967297 becomes 1.
// The clamp must come first, because converting a double outside the int64_t range is undefined;
// the upper literal rounds to 2^63, hence the >= test.
uint32_t readSeed(std::string_view value)
{
    const double v = std::trunc(readNumber(value, 1.0));
    int64_t whole;
    if (v >= 9223372036854775807.0)
        whole = INT64_MAX;
    else if (v <= -9223372036854775808.0)
        whole = INT64_MIN;
    else
        whole = static_cast<int64_t>(v);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

int32_t readIntegerField(const RingField& f, std::string_view value)
{
    const auto fallback = static_cast<int32_t>(f.fallback);
    const auto maximum = static_cast<int32_t>(f.maximum);
    // The upper limit is lifted here so that a value above the maximum can still be recognised and
    // replaced: with a maximum of 64 and a fallback of 16, 70 becomes 16.
    if (f.aboveMaximumIsDefault) {
        const int32_t x = readInteger(value, fallback, static_cast<int32_t>(f.minimum), INT32_MAX);
        return x > maximum ? fallback : x;
    }
    return readInteger(value, fallback, static_cast<int32_t>(f.minimum), maximum);
}

// The kind decides which member pointer of the field is followed, so the two must agree in the
// table. A new kind needs a case here and in writeRingItem.
void readRingItem(const RingField& f, std::string_view v, Ring& ring)
{
    switch (f.kind) {
    case RingFieldKind::integer:
        integerOf(f, ring) = readIntegerField(f, v);
        break;
    case RingFieldKind::real:
        ring.*f.real = readNumber(v, f.fallback);
        break;
    case RingFieldKind::optionalReal: {
        // Unreadable text and every negative number end up as the one value kAbsent.
        const double x = readNumber(v, kAbsent);
        ring.*f.real = x < 0.0 ? kAbsent : x;
        break;
    }
    case RingFieldKind::flag:
        ring.*f.flag = readFlag(v);
        break;
    case RingFieldKind::rate:
        ring.*f.real = readRingRate(v);
        break;
    case RingFieldKind::lengthList:
        readLengthList(v, ring.lengths);
        break;
    case RingFieldKind::playedList: {
        // The field's maximum limits the list's length here. The loop runs over the whole array so
        // that slots past the count are cleared: "x..x" gives a count of 4 and the flags 1, 0, 0,
        // 1, then zeros.
        const auto most = static_cast<std::size_t>(f.maximum);
        ring.playedCount = static_cast<int32_t>(v.size() < most ? v.size() : most);
        for (int i = 0; i < kMaxPlayed; ++i)
            ring.played[i] = (i < ring.playedCount && v[i] == 'x') ? 1 : 0;
        break;
    }
    }
}

// Starts from a fresh Ring because ringLine leaves out items at their default. Unknown names are
// ignored, and of a repeated item the last one counts.
void readRing(std::string_view line, Ring& ring)
{
    ring = Ring{};
    for (const Item& item : itemsOf(line)) {
        const std::size_t index = ringFieldIndex(item.name);
        if (index < kRingFieldCount)
            readRingItem(ringField(index), item.value, ring);
    }
}

// An unknown word reads as walk, so "walk" needs no test of its own; motionWord must use the same
// words.
MelodyMotion motionOf(std::string_view word)
{
    if (word == "random")
        return MelodyMotion::random;
    if (word == "up")
        return MelodyMotion::up;
    if (word == "down")
        return MelodyMotion::down;
    if (word == "chord")
        return MelodyMotion::chord;
    return MelodyMotion::walk;
}

const char* motionWord(MelodyMotion motion)
{
    switch (motion) {
    case MelodyMotion::random:
        return "random";
    case MelodyMotion::up:
        return "up";
    case MelodyMotion::down:
        return "down";
    case MelodyMotion::chord:
        return "chord";
    default:
        return "walk";
    }
}

// A second melody line replaces the first entirely, since the settings are reset here. Even a bare
// "melody" sets present, which makes the writer put the line out again. The fallbacks below serve
// items whose value can't be read; items left out keep the defaults of MelodySettings.
void readMelody(std::string_view line, MelodySettings& melody)
{
    melody = MelodySettings{};
    melody.present = 1;
    for (const Item& item : itemsOf(line)) {
        const std::string_view k = item.name;
        const std::string_view v = item.value;
        if (k == "steps")
            melody.steps = readInteger(v, 16, 1, 128);
        else if (k == "pulses")
            melody.pulses = readInteger(v, 5, 0, 128);
        else if (k == "rotation")
            melody.rotation = readInteger(v, 0, 0, 127);
        else if (k == "noteSteps")
            melody.noteSteps = readInteger(v, 1, 1, 64);
        else if (k == "motion")
            melody.motion = motionOf(v);
        else if (k == "seed")
            melody.seed = readSeed(v);
        else if (k == "evolve")
            melody.evolve = readFlag(v);
        else if (k == "pool")
            readPoolList(v, melody);
    }
}

// Nothing is reset, so an item the line doesn't name keeps its value.
void readLengthsLine(std::string_view line, LengthSequence& lengths)
{
    for (const Item& item : itemsOf(line)) {
        if (item.name == ringField(kBanksField).key)
            lengths.banks = readIntegerField(ringField(kBanksField), item.value);
        else if (item.name == ringField(kSeqField).key)
            readLengthList(item.value, lengths);
    }
}

// The key ends at the first space; without one the whole line is the key and the rest is empty.
// Empty lines and unknown keys match no branch and change nothing.
void readLine(std::string_view line, EngineState& state)
{
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);

    // Single values are read from the rest, while lines made of items are passed whole because
    // itemsOf skips the first word itself. stepsPerBar is cut down to a multiple of 4: 18 / 4 * 4
    // gives 16.
    if (key == "view")
        state.view = rest == "melody" ? EngineView::melody : EngineView::rings;
    else if (key == "drum")
        state.drum = readFlag(rest);
    else if (key == "channel")
        state.channel = readInteger(rest, 1, 1, 16);
    else if (key == "inputTranspose")
        state.inputTranspose = readFlag(rest);
    else if (key == "inputRestart")
        state.inputRestart = readFlag(rest);
    else if (key == "swing")
        state.swing = readNumber(rest, 0.0);
    else if (key == "stepsPerBar")
        state.stepsPerBar = readInteger(rest, 16, 4, 64) / 4 * 4;
    else if (key == "patternSteps")
        state.patternSteps = readInteger(rest, 16, 1, 512);
    else if (key == "minSteps")
        state.minSteps = readInteger(rest, 0, 0, 512);
    else if (key == "lengths")
        readLengthsLine(line, state.lengths);
    else if (key == "ring") {
        // Rings take their index from their order in the text; those beyond kMaxRings are dropped
        // without failing the parse.
        if (state.ringCount < kMaxRings)
            readRing(line, state.rings[state.ringCount++]);
    } else if (key == "melody")
        readMelody(line, state.melody);
}

// The count isn't checked here: the caller must keep it within the array. A count of 0 writes
// nothing, leaving "seq=" or "pool=".
void appendList(std::string& out, const int16_t* entries, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            out += ',';
        out += std::to_string(entries[i]);
    }
}

// formReal shapes only the real and optionalReal kinds; a rate is written as the text of the set
// member that ringRateOf finds for it.
void writeRingItem(std::string& out, const RingField& f, const Ring& ring, std::string (*formReal)(double))
{
    switch (f.kind) {
    case RingFieldKind::integer:
        out += std::to_string(integerOf(f, ring));
        break;
    case RingFieldKind::real:
    case RingFieldKind::optionalReal:
        out += formReal(ring.*f.real);
        break;
    case RingFieldKind::flag:
        out += ring.*f.flag ? '1' : '0';
        break;
    case RingFieldKind::rate:
        out += ringRateText(ringRateOf(ring.*f.real));
        break;
    case RingFieldKind::lengthList:
        appendList(out, ring.lengths.seq, ring.lengths.count);
        break;
    case RingFieldKind::playedList:
        for (int i = 0; i < ring.playedCount && i < kMaxPlayed; ++i)
            out += ring.played[i] ? 'x' : '.';
        break;
    }
}

} // namespace

// Items follow the order of kRingFields. For a ring to read back unchanged, the initial values of
// Ring must equal the table's fallbacks, since a skipped item is restored from them.
std::string ringLine(const Ring& ring, std::string (*formReal)(double))
{
    std::string out = "ring";
    for (const RingField& f : kRingFields) {
        if (!f.writtenWhenDefault && ringFieldValue(f, ring) == f.fallback)
            continue;
        // A rate outside the set plays as 1, so it is not written either.
        if (f.kind == RingFieldKind::rate && ringRateOf(ring.*f.real).steps == ringRateOf(ring.*f.real).per)
            continue;
        out += ' ';
        out += f.key;
        out += '=';
        writeRingItem(out, f, ring, formReal);
    }
    return out;
}

// Only a wrong first line fails, and then out keeps its old content. On success out is replaced as
// a whole, so settings the text doesn't name take their defaults rather than their earlier values.
bool parseEngineDocument(std::string_view text, EngineState& out)
{
    const std::size_t firstEnd = text.find('\n');
    const std::string_view first = text.substr(0, firstEnd);
    // Only the beginning is compared, so more text may follow on the first line.
    if (first.size() < kHeader.size() || first.substr(0, kHeader.size()) != kHeader)
        return false;

    // The state is large; build it on the heap rather than on a caller's small stack.
    auto state = std::make_unique<EngineState>();
    // pos stays on the line feed before the next line. A text with no line feed skips the loop and
    // gives the default state; one ending in a line feed gives a last empty line, which readLine
    // ignores.
    std::size_t pos = firstEnd;
    while (pos != std::string_view::npos && pos < text.size()) {
        const std::size_t start = pos + 1;
        const std::size_t end = text.find('\n', start);
        readLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), *state);
        pos = end;
    }
    out = *state;
    return true;
}

std::string writeEngineDocument(const EngineState& state)
{
    std::string out;
    out.reserve(4096);
    // The 64-bit parameter lets a seed such as 4294967295 be written without turning negative. The
    // key carries its own separators, as in " steps=".
    auto integer = [&](const char* key, int64_t v) {
        out += key;
        out += std::to_string(v);
    };
    auto real = [&](const char* key, double v) {
        out += key;
        out += formatReal(v);
    };
    auto flag = [&](const char* key, uint8_t v) {
        out += key;
        out += v ? '1' : '0';
    };

    out += "rotanova 1\n";
    out += state.view == EngineView::melody ? "view melody\n" : "view rings\n";
    flag("drum ", state.drum);
    out += '\n';
    integer("channel ", state.channel);
    out += '\n';
    // Written only when set, so documents that never set them keep their bytes.
    if (state.inputTranspose)
        out += "inputTranspose 1\n";
    if (state.inputRestart)
        out += "inputRestart 1\n";
    real("swing ", state.swing);
    out += '\n';
    integer("stepsPerBar ", state.stepsPerBar);
    out += '\n';
    integer("patternSteps ", state.patternSteps);
    out += '\n';
    integer("minSteps ", state.minSteps);
    out += '\n';
    integer("lengths banks=", state.lengths.banks);
    out += " seq=";
    appendList(out, state.lengths.seq, state.lengths.count);
    out += '\n';

    // A state can also be filled by hand, so the count is brought into range before it indexes the
    // rings.
    const int rings = state.ringCount < 0 ? 0 : (state.ringCount > kMaxRings ? kMaxRings : state.ringCount);
    for (int r = 0; r < rings; ++r) {
        const Ring& ring = state.rings[r];
        // The default document passes formatShortestReal instead, so the same ring can have
        // different bytes there.
        out += ringLine(ring, formatReal);
        out += '\n';
    }

    // Without this test, a document that had no melody line would gain one when written.
    if (state.melody.present) {
        const MelodySettings& m = state.melody;
        out += "melody";
        integer(" steps=", m.steps);
        integer(" pulses=", m.pulses);
        integer(" rotation=", m.rotation);
        out += " motion=";
        out += motionWord(m.motion);
        integer(" seed=", m.seed);
        integer(" noteSteps=", m.noteSteps);
        flag(" evolve=", m.evolve);
        out += " pool=";
        appendList(out, m.pool, m.poolCount);
        out += '\n';
    }
    return out;
}

} // namespace rotanova
