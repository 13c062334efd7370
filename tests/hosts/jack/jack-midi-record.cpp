// rotanova-jack-record: a JACK client that records the MIDI of another
// client's output port over a run of the JACK transport, the way a DAW's MIDI
// track records a standalone instrument.
//
//   rotanova-jack-record --source CLIENT:PORT --frames N --out FILE [--timeout SECONDS]
//
// It connects the source to its input, moves the transport to frame 0 and
// starts it, records every event with its transport frame, stops the transport
// in the cycle that reaches frame N, records the first stopped cycle too, and
// writes one line per event: "<frame> <status> <data1> <data2>".

#include "MidiEventLine.hpp"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using rotanova::hosts::MidiEventLine;

constexpr size_t kCapacity = 1 << 16;

struct Recorder {
    jack_client_t* client = nullptr;
    jack_port_t* input = nullptr;
    jack_nframes_t stopAt = 0;
    std::atomic<bool> armed{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> done{false};
    std::vector<MidiEventLine> events; // sized before the transport starts; the process thread fills it
    std::atomic<size_t> count{0};
    std::atomic<size_t> dropped{0};
    // What the process thread last saw, for the failure message.
    std::atomic<int> lastState{-1};
    std::atomic<long long> lastFrame{-1};
    std::atomic<long long> rollingCycles{0};
};

int process(jack_nframes_t frames, void* argument)
{
    auto& r = *static_cast<Recorder*>(argument);
    void* buffer = jack_port_get_buffer(r.input, frames);
    if (!r.armed.load() || r.done.load())
        return 0;
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(r.client, &position);
    r.lastState.store(state);
    r.lastFrame.store(position.frame);
    const bool rolling = state == JackTransportRolling;
    const bool stopCycle = state == JackTransportStopped && r.stopRequested.load();
    if (!rolling && !stopCycle)
        return 0;
    if (rolling)
        r.rollingCycles.fetch_add(1);

    const uint32_t n = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < n; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        const size_t at = r.count.load();
        if (at >= r.events.size()) {
            r.dropped.fetch_add(1);
            continue;
        }
        r.events[at] = {static_cast<int64_t>(position.frame) + event.time, event.buffer[0],
                        event.size > 1 ? event.buffer[1] : 0, event.size > 2 ? event.buffer[2] : 0};
        r.count.store(at + 1);
    }
    if (stopCycle)
        r.done.store(true);
    else if (position.frame + frames >= r.stopAt && !r.stopRequested.exchange(true))
        jack_transport_stop(r.client);
    return 0;
}

template <typename Condition> bool waitFor(const std::chrono::steady_clock::time_point deadline, Condition&& condition)
{
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "rotanova-jack-record: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string source, out;
    long long frames = 0;
    double timeout = 30.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--source")
            source = argv[i + 1];
        else if (option == "--frames")
            frames = std::atoll(argv[i + 1]);
        else if (option == "--out")
            out = argv[i + 1];
        else if (option == "--timeout")
            timeout = std::atof(argv[i + 1]);
        else
            return fail("unknown option " + option);
    }
    if (source.empty() || out.empty() || frames <= 0)
        return fail("usage: rotanova-jack-record --source CLIENT:PORT --frames N --out FILE [--timeout SECONDS]");

    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(timeout * 1000));
    Recorder r;
    r.stopAt = static_cast<jack_nframes_t>(frames);
    r.events.resize(kCapacity);

    jack_status_t status{};
    r.client = jack_client_open("rotanova-record", JackNoStartServer, &status);
    if (r.client == nullptr)
        return fail("cannot open a JACK client (is the server running?)");
    r.input = jack_port_register(r.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (r.input == nullptr || jack_set_process_callback(r.client, process, &r) != 0 || jack_activate(r.client) != 0)
        return fail("cannot set up the JACK client");

    // The standalone registers its port once it is up.
    if (!waitFor(deadline, [&] { return jack_port_by_name(r.client, source.c_str()) != nullptr; }))
        return fail("no port " + source + " appeared");
    // Its port exists a moment before its client is active and can be connected.
    if (!waitFor(deadline, [&] {
            const int result = jack_connect(r.client, source.c_str(), jack_port_name(r.input));
            return result == 0 || result == EEXIST;
        }))
        return fail("cannot connect " + source);

    jack_transport_stop(r.client);
    jack_transport_locate(r.client, 0);
    if (!waitFor(deadline, [&] {
            jack_position_t p;
            return jack_transport_query(r.client, &p) == JackTransportStopped && p.frame == 0;
        }))
        return fail("the transport did not stop at frame 0");
    r.armed.store(true);
    jack_transport_start(r.client);
    // A busy machine may lose the first request; ask again while nothing rolls.
    while (r.rollingCycles.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (r.rollingCycles.load() == 0)
            jack_transport_start(r.client);
    }
    if (!waitFor(deadline, [&] { return r.done.load(); }))
        return fail("the transport did not run through frame " + std::to_string(frames) + " and stop in time (state "
                    + std::to_string(r.lastState.load()) + " at frame " + std::to_string(r.lastFrame.load()) + " after "
                    + std::to_string(r.rollingCycles.load()) + " rolling cycles)");
    jack_client_close(r.client);

    if (r.dropped.load() > 0)
        return fail(std::to_string(r.dropped.load()) + " events did not fit the recorder");
    r.events.resize(r.count.load());
    if (!rotanova::hosts::writeEventLinesToFile(out, r.events))
        return fail("cannot write " + out);
    return 0;
}
