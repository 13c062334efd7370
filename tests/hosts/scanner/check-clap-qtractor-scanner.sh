#!/usr/bin/env bash
# Loads the CLAP module in qtractor's plug-in scanner (Debian package qtractor), a loader
# nobody here wrote, and checks what it reports. The scanner reads "CLAP:<path>" lines on
# standard input and writes one line per plug-in:
#   CLAP|name|audio ins:outs|MIDI ins:outs|parameter ins:outs|flags|path|index|id
# Usage: check-clap-qtractor-scanner.sh MODULE
set -uo pipefail

module=${1:?usage: check-clap-qtractor-scanner.sh MODULE}
scanner=$(dpkg -L qtractor 2>/dev/null | grep '/qtractor_plugin_scan$' | head -n 1)
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
    echo "FAIL: qtractor's plug-in scanner is not installed (Debian package qtractor)"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Headless: no display, a home of its own.
output=$(echo "CLAP:$module" | env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config" \
    timeout 120 "$scanner" 2>"$work/stderr")
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: $scanner exited with status $status on $module"
    cat "$work/stderr"
    exit 1
fi

lines=$(grep -c '^CLAP|' <<<"$output")
if [ "$lines" != 1 ]; then
    echo "FAIL: the scanner reported $lines plug-ins, expected 1"
    echo "$output"
    cat "$work/stderr"
    exit 1
fi
IFS='|' read -r kind name audio midi parameters flags path _ <<<"$(grep '^CLAP|' <<<"$output")"

failures=0
expect() {
    local what=$1 got=$2 wanted=$3
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $what is \"$got\", expected \"$wanted\""
        failures=$((failures + 1))
    fi
}
expect "the name" "$name" "Rotanova"
expect "audio inputs:outputs" "$audio" "0:2"
expect "MIDI inputs:outputs" "$midi" "1:1"
# 98 parameters the host writes, and the two outputs Playhead and Running.
expect "parameter inputs:outputs" "$parameters" "98:2"
expect "the module" "$path" "$module"
case ",$flags," in
*,GUI,*) ;;
*)
    echo "FAIL: the flags \"$flags\" do not name the editor (GUI)"
    failures=$((failures + 1))
    ;;
esac

if [ $failures -ne 0 ]; then
    echo "$output"
    exit 1
fi
echo "qtractor's plug-in scanner reports: $(grep '^CLAP|' <<<"$output")"
