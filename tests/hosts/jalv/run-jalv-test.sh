#!/usr/bin/env bash
# The LV2 build in jalv.gtk3, the LV2 reference host, with its own editor: a virtual display
# (no window manager), a dummy JACK server, jalv's MIDI output recorded by jack_midi_dump.
#   - a host control set at start (-c ring1_hits=8) reaches the page;
#   - the page is drawn, and the web view fills jalv's plug-in area exactly;
#   - the plug-in's MIDI output, which jalv hands to the UI, puts nothing on the console;
#   - choosing E1 (40) in the page's Note menu for the Kick (C1, 36), an edit that reaches
#     the plug-in only in the engine document, moves the Kick's notes from 36 to 40 (the menu
#     is found where the page lays it out, through the accessibility tree, and clicked with
#     a real X click);
#   - closing jalv's window ends jalv with status 0 and leaves no web view helper.
#
#   run-jalv-test.sh LV2_BUNDLE PROBE SCRATCH_DIR
set -uo pipefail

bundle=${1:?usage: run-jalv-test.sh LV2_BUNDLE PROBE SCRATCH_DIR}
probe=${2:?}
scratch=${3:?}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common/jack-session.sh"
run_with_private_dev_shm "$0" "$@"
# A session bus of its own, for the accessibility bus that the web view's page shows on.
if [ -z "${ROTANOVA_JALV_SESSION_BUS:-}" ]; then
    export ROTANOVA_JALV_SESSION_BUS=1
    exec dbus-run-session -- bash "$0" "$@"
fi

for tool in jalv.gtk3 jackd jack_midi_dump jack_connect jack_transport jack_lsp Xvfb xdotool dbus-run-session; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (Debian packages jalv, jackd2, xvfb, xdotool, dbus-daemon)"
        exit 1
    fi
done
# Debian's Python, with its AT-SPI bindings.
python=/usr/bin/python3
if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
    echo "FAIL: Python's AT-SPI bindings are not installed (Debian packages python3-gi and gir1.2-atspi-2.0)"
    exit 1
fi

uri="https://halvorn-sound.example/plugins/rotanova"
work=$(mktemp -d "$scratch/jalv-XXXXXX")
server="rotanova-jalv-$(printf '%s' "$scratch" | cksum | cut -d ' ' -f 1)"
jalv_pid=

show_logs() {
    local log
    for log in "$work"/*.log; do
        echo "---- $(basename "$log")"
        tail -n 40 "$log"
    done
    echo "---- the web view helper's trace (without the playhead calls)"
    grep -v "parameterChanged([23]," "$work/trace.txt" 2>/dev/null | cut -c 1-200 | tail -n 30
}

fail() {
    echo "FAIL: $*"
    show_logs
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed: a bound on a hang, generous
# for a loaded machine, not a measurement.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}

# Note-on events (status 0x9n, velocity above 0) of note $1 in jack_midi_dump's output from
# line $2 on. jack_midi_dump writes one event a line: "time: 90 24 66 note on ...", the
# bytes in hex.
note_on_lines() {
    local note
    note=$(printf '%02x' "$1")
    tail -n "+${2:-1}" "$work/dump.log" |
        awk -v note="$note" 'tolower($2) ~ /^9/ && tolower($3) == note && $4 != "00" { print NR }'
}
note_ons() {
    note_on_lines "$@" | wc -l
}

trace_has() {
    grep -qF -- "$1" "$work/trace.txt" 2>/dev/null
}

# The engine documents the page sent, decoded: the first ring line of the last one.
last_sent_kick() {
    grep -F "message setstate engine " "$work/trace.txt" 2>/dev/null | tail -n 1 | sed 's/.*setstate engine //' |
        base64 -d 2>/dev/null | grep -m 1 '^ring '
}

export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1
# Synchronous mode: every cycle waits for every client, so a jalv busy with its editor
# delays the cycle instead of missing it.
setsid jackd --no-realtime --sync --timeout 10000 -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)

exec 3>"$work/display"
setsid Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
wait_for 30 jack_lsp >/dev/null 2>&1 || fail "the dummy JACK server did not start"

# jalv finds the bundle alone on LV2_PATH; the editor keeps its settings in a home of its own.
mkdir -p "$work/lv2" "$work/home" "$work/config"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/Rotanova.lv2"
export LV2_PATH="$work/lv2" HOME="$work/home" XDG_CONFIG_HOME="$work/config" DPF_SCALE_FACTOR=1
export ROTANOVA_WEBVIEW_TRACE="$work/trace.txt"

setsid jalv.gtk3 --jack-name rotanova --exact-jack-name -c ring1_hits=8 "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)

wait_for 180 trace_has "stateChanged('windowStart','MQ==')" || fail "the page did not start in jalv's window"
echo "page started"
# The host control set at start reached the page (Ring 1 Hits is parameter 4).
wait_for 60 trace_has "called typeof(parameterChanged) === 'function' && parameterChanged(4,8.000000)" ||
    fail "Ring 1 Hits = 8, set with -c at start, did not reach the page"
echo "ring1_hits = 8 from jalv's command line reached the page"

# The helpers jalv's editor started, to look for once jalv is gone. They run on their own,
# not as jalv's children; each carries this test's trace file in its environment.
helpers_of_this_test() {
    local pid
    for pid in $(pgrep -f rotanova-webview); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "ROTANOVA_WEBVIEW_TRACE=$ROTANOVA_WEBVIEW_TRACE" && echo "$pid"
    done
}
helpers=$(helpers_of_this_test | tr '\n' ' ')
[ -n "$helpers" ] || fail "jalv runs no web view helper"

wait_for 60 "$probe" drawn >/dev/null || fail "the page is not drawn: $("$probe" drawn)"
"$probe" drawn
wait_for 60 "$probe" fill >/dev/null || fail "the web view does not fill jalv's plug-in area: $("$probe" fill)"
"$probe" fill

# Record jalv's MIDI output with the transport rolling.
setsid jack_midi_dump >"$work/dump.log" 2>&1 &
pids+=($!)
wait_for 30 jack_connect rotanova:lv2_events_out midi-monitor:input >/dev/null 2>&1 ||
    fail "could not connect rotanova:lv2_events_out to jack_midi_dump ($(jack_lsp | tr '\n' ' '))"
echo play | jack_transport >/dev/null 2>&1
kick_before() { (($(note_ons 36) >= 8)); }
wait_for 60 kick_before || fail "the Kick (note 36) did not play: $(note_ons 36) note-ons of 36 recorded"
echo "before the edit: $(note_ons 36) note-ons of 36"

# The edit, as a user makes it: the Note menu of the plug-in bar (for the selected ring, the
# Kick), E1 typed into it and chosen. The menu's box in the web view comes from the page's
# layout (its accessibility tree); the web view's place on the screen from the X server.
box=$("$python" "$here/page-control-box.py" "combo box" Note 60) ||
    fail "the page shows no Note menu in its accessibility tree"
origin=$("$probe" origin) || fail "no web view to click in: $origin"
read -r box_x box_y box_width box_height <<<"$box"
read -r origin_x origin_y <<<"$origin"
click_x=$((origin_x + box_x + box_width / 2))
click_y=$((origin_y + box_y + box_height / 2))
echo "the Note menu is at ${box_width}x${box_height}+${box_x}+${box_y} in the web view, at ($origin_x, $origin_y)"
xdotool mousemove "$click_x" "$click_y" click 1
wait_for 60 "$probe" menu >/dev/null || fail "the Note menu did not open when clicked at ($click_x, $click_y)"
xdotool type --delay 150 "E1"
xdotool key Return
sent_kick_on_40() { last_sent_kick | grep -q '^ring note=40 hits=8 '; }
wait_for 60 sent_kick_on_40 ||
    fail "the page sent no engine document with the Kick on note 40 (its first ring: $(last_sent_kick | cut -c 1-60))"
mark=$(($(wc -l <"$work/dump.log") + 1))
echo "the page sent the engine document with the Kick on note 40"

kick_moved() { (($(note_ons 40 "$mark") >= 16)); }
if ! wait_for 60 kick_moved; then
    fail "the note did not change: after the edit $(note_ons 36 "$mark") note-ons of 36 (the Kick before)" \
        "and $(note_ons 40 "$mark") of 40 (the Kick after, expected at least 16)"
fi
# Once 40 plays, 36 is gone (Snare 2, which took 36 in the swap, has no hits).
first40=$(note_on_lines 40 "$mark" | head -n 1)
after=$((mark + first40))
if (($(note_ons 36 "$after") > 0)); then
    fail "the note did not change for good: $(note_ons 36 "$after") note-ons of 36 after the first of 40"
fi
echo "after the edit: $(note_ons 40 "$mark") note-ons of 40, none of 36 once 40 began"

if grep -q "received atom not handled" "$work/jalv.log"; then
    fail "jalv's console has $(grep -c "received atom not handled" "$work/jalv.log") lines 'received atom not handled'"
fi

# Closing the window the way a window manager does.
"$probe" close jalv.gtk3 >/dev/null || fail "jalv shows no window to close"
jalv_gone() { ! kill -0 "$jalv_pid" 2>/dev/null; }
wait_for 60 jalv_gone || fail "jalv did not end within a minute of closing its window"
wait "$jalv_pid"
status=$?
((status == 0)) || fail "jalv ended with status $status after its window was closed"
helpers_gone() {
    local pid
    for pid in $helpers; do
        kill -0 "$pid" 2>/dev/null && return 1
    done
    return 0
}
wait_for 30 helpers_gone || fail "web view helpers left running after jalv ended: $helpers"
echo "closing the window ended jalv with status 0 and no helper left"
rm -rf "$work"
echo "PASS"
