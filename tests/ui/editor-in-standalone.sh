#!/bin/bash
# Opens the real editor in the JACK standalone on a private X server (Xvfb) with a dummy
# JACK server, and follows the page hand-shake through the real WebKit helper:
# the page's "plugin hello" must reach the plug-in, the page's stateChanged must be
# called with "windowStart" after "windowStorage", the window must show the page (a
# screenshot with real content, kept as a test artifact), and the helper must quit
# when the editor's process dies. A click on the page's clip button saves the default
# rings as a MIDI file into the Documents folder the environment names, and the page
# is told where.
#
# Usage: editor-in-standalone.sh STANDALONE ARTIFACT-FOLDER
set -u

standalone=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/rotanova-editor-test.XXXXXX")
trace="$work/trace.txt"
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    sleep 0.5
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$trace" ] && { echo "--- helper trace (without parameter calls)"; grep -v parameterChanged "$trace" | cut -c1-200; }
    [ -f "$work/standalone.log" ] && { echo "--- standalone output"; tail -20 "$work/standalone.log"; }
    [ -f "$work/jackd.log" ] && { echo "--- jackd output"; tail -5 "$work/jackd.log"; }
    exit 1
}

# Waits (up to a minute: a liveness bound, not a measurement) until the command succeeds.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    fail "timed out waiting for $what"
}

for program in Xvfb jackd jack_lsp jack_transport import convert xwininfo xdotool midicsv pgrep; do
    command -v "$program" > /dev/null || fail "$program is not installed"
done

# A free display number, chosen by the server itself.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
# The number is complete once its line is.
display_ready() { [ "$(wc -l < "$work/display")" -ge 1 ]; }
wait_for "Xvfb" display_ready
export DISPLAY=":$(head -n1 "$work/display")"

export JACK_DEFAULT_SERVER="rotanova-editor-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
pids+=($!)
wait_for "the dummy JACK server" jack_lsp

export XDG_CONFIG_HOME="$work/config"
export XDG_DOCUMENTS_DIR="$work/documents"
export HOME="$work/home"
mkdir -p "$HOME" "$XDG_DOCUMENTS_DIR"
export ROTANOVA_WEBVIEW_TRACE="$trace"
export DPF_SCALE_FACTOR=1
"$standalone" > "$work/standalone.log" 2>&1 &
standalone_pid=$!
pids+=($standalone_pid)

has_line() { [ -f "$trace" ] && grep -qF -- "$1" "$trace"; }
wait_for "the page's \"plugin hello\"" has_line "message plugin hello"
start_call="script called typeof(stateChanged) === 'function' && stateChanged('windowStart','MQ==')"
wait_for "the page to receive windowStart" has_line "$start_call"

storage_line=$(grep -nF "stateChanged('windowStorage'," "$trace" | head -n1 | cut -d: -f1)
start_line=$(grep -nF -- "$start_call" "$trace" | head -n1 | cut -d: -f1)
hello_line=$(grep -nF "message plugin hello" "$trace" | head -n1 | cut -d: -f1)
[ -n "$storage_line" ] || fail "windowStorage was not sent"
[ "$hello_line" -lt "$storage_line" ] && [ "$storage_line" -lt "$start_line" ] \
    || fail "expected hello, then windowStorage, then windowStart"
# Values the host reports reach the page. The transport runs, so the Running and
# Playhead outputs change after the page has started (the editor's early resends of
# the parameter values may all come before a page that loads slowly is there).
printf 'play\n' | timeout 10 jack_transport > "$work/transport.log" 2>&1
wait_for "a parameter value to reach the page" \
    has_line "script called typeof(parameterChanged) === 'function' && parameterChanged("

# Let the page draw, then keep a picture of the editor window.
window=$(xwininfo -root -tree | grep -F '"Halvorn Sound-Rotanova"' | head -n1 | awk '{print $1}')
[ -n "$window" ] || fail "no editor window of class Halvorn Sound-Rotanova"
# The view covers the editor window again after the page's own size request.
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
view_fills_window() {
    local view
    view=$(xwininfo -children -id "$window" | grep -F '"rotanova-webview"' | head -n1 | awk '{print $1}')
    [ -n "$view" ] && [ "$(size_of "$view")" = "$(size_of "$window")" ]
}
wait_for "the web view to fill the editor window" view_fills_window
sleep 3 # let the page finish laying itself out for the picture
import -window root "$artifacts/editor-standalone.png" || fail "screenshot failed"
# The editor window's part of the screen (the view is another client's window inside it).
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
colours=$(convert "$artifacts/editor-standalone.png" -crop "$geometry" +repage -format '%k' info:)
echo "editor window $geometry shows $colours colours"
[ "$colours" -gt 50 ] || fail "the editor window looks blank ($colours colours)"

# The clip button is the one control filled with the accent colour: its rows are the
# rows of the editor's part of the screen that hold many accent pixels.
button=$(convert "$artifacts/editor-standalone.png" -crop "$geometry" +repage txt:- |
    awk -F'[,: ]+' '/#35C2A1/ {n[$2]++; sx[$2]+=$1}
        END {for (y in n) if (n[y] >= 40) {rows++; ys+=y; xs+=sx[y]/n[y]}
             if (rows) printf "%d %d\n", xs/rows, ys/rows}')
[ -n "$button" ] || fail "no clip button found in the screenshot"
read -r button_x button_y <<< "$button"
xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
clip="$XDG_DOCUMENTS_DIR/Rotanova Clips/Rotanova Rings 1 bar.mid"
wait_for "the page's \"plugin savefile\"" has_line "message plugin savefile"
# The page hears where the clip went once the file is written whole; only then is it
# read. The trace keeps the first 160 characters of a script: enough for the start of
# the path (a failure would read "!Could not save ...").
saved=$(printf '%s' "$clip" | base64 -w0 | cut -c1-60)
wait_for "the page to hear where the clip went" has_line "stateChanged('windowSaved','$saved"
[ -f "$clip" ] || fail "no clip in Documents/Rotanova Clips"
[ "$(stat -c %s "$clip")" -eq 170 ] || fail "the saved clip has $(stat -c %s "$clip") bytes, not 170"
notes=$(midicsv "$clip" | awk -F', *' '$3 == "Note_on_c" && $6 > 0' | wc -l)
[ "$notes" -eq 14 ] || fail "the saved clip holds $notes note-ons, not the 14 of the default rings"
echo "clip saved from the page: $clip"

# The helper goes away with the editor's process. It runs on its own, not as the
# standalone's child; it carries this test's trace file in its environment.
helpers_of_this_test() {
    local pid
    for pid in $(pgrep -f rotanova-webview); do
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qxF "ROTANOVA_WEBVIEW_TRACE=$trace" && echo "$pid"
    done
}
helper=$(helpers_of_this_test | head -n1)
[ -n "$helper" ] || fail "no web view helper process"
[ "$(ps -o ppid= -p "$helper" | tr -d ' ')" != "$standalone_pid" ] || fail "the web view helper is the standalone's child"
pids+=($helper)
kill -9 "$standalone_pid"
wait_for "the helper to quit after its editor died" bash -c "! kill -0 $helper 2>/dev/null"

echo "PASS: page hand-shake through the real web view; screenshot in $artifacts/editor-standalone.png"
