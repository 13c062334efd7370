#!/usr/bin/env bash
# The JACK standalone in a JACK session of its own: a dummy JACK server, the
# standalone under a virtual display (its editor needs one), the transport run
# by a recording client and stopped, the recording held against rotanova-render.
#
#   run-jack-host-test.sh STANDALONE RECORDER COMPARE RENDER SCRATCH_DIR
set -uo pipefail

standalone=${1:?usage: run-jack-host-test.sh STANDALONE RECORDER COMPARE RENDER SCRATCH_DIR}
recorder=${2:?}
compare=${3:?}
render=${4:?}
scratch=${5:?}

source "$(dirname "$0")/../common/jack-session.sh"
run_with_private_dev_shm "$0" "$@"

rate=48000
period=480
# The transport runs for one bar and a third (260 periods) and stops while a
# hi-hat of bar 2 sounds; the render plays two bars of which the recording
# must match the part before the stop, then a note-off for every sounding note.
stop_frame=124800

for tool in jackd Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (Debian packages jackd2 and xvfb)"
        exit 1
    fi
done

work=$(mktemp -d "$scratch/jack-XXXXXX")
# A stable name per build: a server that died without unregistering leaves its
# entry in JACK's registry of eight servers, and only a server of the same name
# takes such an entry back.
server="rotanova-hosts-$(printf '%s' "$scratch" | cksum | cut -d ' ' -f 1)"

show_logs() {
    local log
    for log in "$work"/*.log; do
        echo "---- $(basename "$log")"
        tail -n 30 "$log"
    done
}

# A server that only this test uses, found through JACK_DEFAULT_SERVER.
export JACK_DEFAULT_SERVER=$server
export JACK_NO_AUDIO_RESERVATION=1
# Synchronous mode: every cycle waits for every client, so a standalone busy
# opening its editor delays the cycle instead of missing it.
setsid jackd --no-realtime --sync --timeout 10000 -n "$server" -d dummy -r "$rate" -p "$period" \
    >"$work/jackd.log" 2>&1 &
pids+=($!)

# A display of its own for the standalone's editor.
exec 3>"$work/display"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
# The number is complete once its line is.
display_ready() { [ "$(wc -l < "$work/display")" -ge 1 ]; }
for _ in $(seq 100); do
    display_ready && break
    sleep 0.1
done
if ! display_ready; then
    echo "FAIL: Xvfb did not start"
    show_logs
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# The server is up once a client can connect.
for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
    echo "FAIL: the dummy JACK server did not start"
    show_logs
    exit 1
fi

setsid "$standalone" >"$work/standalone.log" 2>&1 &
pids+=($!)

if ! "$recorder" --source Rotanova:midi-out --frames "$stop_frame" --out "$work/recorded.events" --timeout 60 \
    >"$work/recorder.log" 2>&1; then
    echo "FAIL: recording the standalone's MIDI output failed"
    show_logs
    exit 1
fi

if ! "$render" --bars 2 --tempo 120 --rate "$rate" --block "$period" --seed 1 --events "$work/expected.events" \
    >"$work/render.log" 2>&1; then
    echo "FAIL: rotanova-render failed"
    show_logs
    exit 1
fi

if ! "$compare" --stop-at "$stop_frame" "JACK standalone, default document at 120 BPM, stopped in bar 2" \
    "$work/expected.events" "$work/recorded.events"; then
    exit 1
fi
rm -rf "$work"
