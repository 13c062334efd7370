/*
 * Runs an engine block by block under a simulated host transport and serialises the resulting
 * events as MIDI file bytes. The frame count from the settings bounds the loop in renderEvents,
 * which gives each block a computed time position and its share of the incoming events. Both write
 * callbacks append to one list, so events keep the order in which the engine wrote them.
 * standardMidiFile then turns that list into ticks and needs the same tempo and sample rate as the
 * render for the timing to match.
 */
#include "Render.hpp"

#include <algorithm>
#include <cmath>

namespace rotanova {

namespace {

constexpr int kTicksPerQuarter = 96;
constexpr double kHostTicksPerBeat = 1920.0;
constexpr int kBeatsPerBar = 4;

// One MIDI event played into the plug-in, with the members the run callback reads
// the framework's events by.
struct IncomingEvent {
    uint32_t frame;
    uint32_t size;
    uint8_t data[4];
};

// Splits the value into 7-bit groups, lowest first, then emits them in reverse with the high bit
// set on all but the last. For 200 the groups are 0x48 and 0x81, written as 81 48. Ten bytes hold
// any 64-bit value.
void appendVariableLength(std::string& out, uint64_t value)
{
    char bytes[10];
    int n = 0;
    bytes[n++] = static_cast<char>(value & 0x7F);
    while ((value >>= 7) != 0)
        bytes[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n > 0)
        out.push_back(bytes[--n]);
}

void appendBigEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

uint64_t renderFrames(const RenderSettings& settings)
{
    const double beats = settings.bars * kBeatsPerBar;
    // The small subtraction keeps floating-point noise just above a whole number from adding a
    // frame. Four bars at 120 and 48000 give 16 * 60 * 48000 / 120 = 384000.
    return static_cast<uint64_t>(std::ceil(beats * 60.0 * settings.sampleRate / settings.tempo - 1e-9));
}

HostTime renderHostTime(const RenderSettings& settings, uint64_t frame)
{
    const double beatsPerFrame = settings.tempo / (60.0 * settings.sampleRate);
    const double position = settings.startBeat + static_cast<double>(frame) * beatsPerFrame;
    const double whole = std::floor(position);
    const auto beatIndex = static_cast<int64_t>(whole);
    HostTime time;
    time.playing = true;
    // Offsets the frame counter by the start beat so it agrees with the bar and beat: starting at
    // beat 4 with 120 and 48000 adds 96000.
    time.frame = static_cast<uint64_t>(std::llround(settings.startBeat / beatsPerFrame)) + frame;
    time.bbtValid = true;
    // Bars and beats count from 1, ticks from 0: position 5.5 becomes bar 2, beat 2, tick 960.
    time.bar = static_cast<int32_t>(beatIndex / kBeatsPerBar + 1);
    time.beat = static_cast<int32_t>(beatIndex % kBeatsPerBar + 1);
    time.tick = (position - whole) * kHostTicksPerBeat;
    time.beatsPerBar = kBeatsPerBar;
    time.beatType = 4.0;
    time.ticksPerBeat = kHostTicksPerBeat;
    time.beatsPerMinute = settings.tempo;
    return time;
}

std::vector<RenderedEvent> renderEvents(RotanovaEngine& engine, const RenderSettings& settings)
{
    return renderEvents(engine, settings, {});
}

std::vector<RenderedEvent> renderEvents(RotanovaEngine& engine, const RenderSettings& settings,
                                        const std::vector<RenderedEvent>& incoming)
{
    std::vector<RenderedEvent> events;
    const uint64_t total = renderFrames(settings);
    // A block size of 0 would never advance the loop below.
    const uint32_t block = std::max<uint32_t>(1, settings.blockFrames);
    uint64_t start = 0;
    // Captures start by reference, so block-relative frames are always shifted by the block
    // currently running.
    auto writeOurs = [&events, &start](const OutputEvent& e) {
        events.push_back(RenderedEvent{start + e.frame, e.status, e.data1, e.data2});
    };
    auto writeIncoming = [&events, &start](const IncomingEvent& e) {
        events.push_back(RenderedEvent{start + e.frame, e.data[0], e.data[1], e.data[2]});
    };
    std::vector<IncomingEvent> blockIncoming;
    // Persists across blocks, so each incoming event is handed over at most once; this relies on
    // frame order.
    std::size_t next = 0;
    // The incoming events within frames [start, start + frames), relative to start.
    auto incomingOfBlock = [&](uint32_t frames) {
        blockIncoming.clear();
        for (; next < incoming.size() && incoming[next].frame < start + frames; ++next) {
            // Skipping an event that lies before the block keeps the unsigned subtraction below
            // from wrapping.
            if (incoming[next].frame < start)
                continue;
            const RenderedEvent& e = incoming[next];
            // Program changes and channel pressure carry one data byte.
            const uint8_t kind = e.status & 0xF0;
            const uint32_t size = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
            blockIncoming.push_back(IncomingEvent{static_cast<uint32_t>(e.frame - start),
                                                  size,
                                                  {e.status, e.data1, size == 3 ? e.data2 : uint8_t{0}, 0}});
        }
        return static_cast<uint32_t>(blockIncoming.size());
    };
    for (; start < total; start += block) {
        const auto frames = static_cast<uint32_t>(std::min<uint64_t>(block, total - start));
        const uint32_t count = incomingOfBlock(frames);
        engine.run(renderHostTime(settings, start), settings.sampleRate, frames, blockIncoming.data(), count,
                   writeIncoming, writeOurs);
    }
    // The loop can step past the end: with 100 frames and blocks of 64 it leaves start at 128. The
    // stopping block must begin at 100.
    start = total;
    HostTime stopped = renderHostTime(settings, total);
    stopped.playing = false;
    const uint32_t count = incomingOfBlock(block);
    engine.run(stopped, settings.sampleRate, block, blockIncoming.data(), count, writeIncoming, writeOurs);
    return events;
}

std::string standardMidiFile(const std::vector<RenderedEvent>& events, const RenderSettings& settings)
{
    const double ticksPerFrame = settings.tempo / (60.0 * settings.sampleRate) * kTicksPerQuarter;
    std::string track;
    // Tempo (microseconds per quarter note) and a 4/4 time signature.
    appendVariableLength(track, 0);
    track += "\xFF\x51\x03";
    appendBigEndian(track, static_cast<uint32_t>(std::llround(60000000.0 / settings.tempo)), 3);
    appendVariableLength(track, 0);
    track += std::string("\xFF\x58\x04\x04\x02\x18\x08", 7);

    uint64_t lastTick = 0;
    for (const RenderedEvent& e : events) {
        // Rounds the absolute position, not each gap, so rounding errors don't accumulate. At 120
        // and 48000 one tick is 250 frames.
        const auto tick = static_cast<uint64_t>(std::llround(static_cast<double>(e.frame) * ticksPerFrame));
        // An event earlier than its predecessor gets a delta of 0 instead of an unsigned wrap.
        appendVariableLength(track, tick - std::min(tick, lastTick));
        lastTick = std::max(lastTick, tick);
        track.push_back(static_cast<char>(e.status));
        track.push_back(static_cast<char>(e.data1));
        track.push_back(static_cast<char>(e.data2));
    }
    const auto endTick = static_cast<uint64_t>(std::llround(settings.bars * kBeatsPerBar * kTicksPerQuarter));
    // Pads the track to the full length in bars, or ends it right at the last event if that falls
    // later.
    appendVariableLength(track, endTick - std::min(endTick, lastTick));
    // The explicit length keeps the trailing zero byte, which a plain C string would drop.
    track += std::string("\xFF\x2F\x00", 3);

    std::string file("MThd", 4);
    appendBigEndian(file, 6, 4);
    appendBigEndian(file, 0, 2); // format 0
    appendBigEndian(file, 1, 2); // one track
    appendBigEndian(file, kTicksPerQuarter, 2);
    file += "MTrk";
    appendBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file += track;
    return file;
}

uint32_t countNotes(const std::vector<RenderedEvent>& events)
{
    uint32_t notes = 0;
    // The mask ignores the channel; a note-on with velocity 0 acts as a note-off in MIDI.
    for (const RenderedEvent& e : events)
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0)
            ++notes;
    return notes;
}

} // namespace rotanova
