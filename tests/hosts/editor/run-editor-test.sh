#!/bin/bash
# Runs an editor test program on a private X server (Xvfb), with a home and config
# folder of its own (the editor stores its window settings there) and the web view
# helper's trace file named in ROTANOVA_WEBVIEW_TRACE.
#
# Usage: run-editor-test.sh PROGRAM [ARGUMENTS...]
set -u
command -v Xvfb > /dev/null || { echo "FAIL: Xvfb is not installed"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/rotanova-editor-host.XXXXXX")
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number when it is ready.
exec 3> "$work/display"
# -noreset: the server must stay up between the cases, when no client is connected.
Xvfb -displayfd 3 -noreset -screen 0 1400x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
server=$!
# The number is complete once its line is.
display_ready() { [ "$(wc -l < "$work/display")" -ge 1 ]; }
for _ in $(seq 300); do
    display_ready && break
    sleep 0.1
done
display_ready || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/documents"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR"
export ROTANOVA_WEBVIEW_TRACE="$work/trace.txt" DPF_SCALE_FACTOR=1
"$@"
