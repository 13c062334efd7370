#!/usr/bin/env bash
# Loads a VST3 bundle in Ardour's own VST3 scanner (Debian package ardour) and
# checks the identity it reports. Usage: check-vst3-scanner.sh BUNDLE
set -uo pipefail

bundle=${1:?usage: check-vst3-scanner.sh BUNDLE}
scanner=$(dpkg -L ardour 2>/dev/null | grep '/ardour-vst3-scanner$' | head -n 1)
if [ -z "$scanner" ]; then
    scanner=$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)
fi
if [ -z "$scanner" ] || [ ! -x "$scanner" ]; then
    echo "FAIL: Ardour's VST3 scanner is not installed (Debian package ardour)"
    exit 1
fi

# The scanner writes a cache file; keep it out of the user's home.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
output=$(HOME="$work" XDG_CACHE_HOME="$work/cache" LD_LIBRARY_PATH="$(dirname "$scanner")" \
    timeout 120 "$scanner" -f -v "$bundle" 2>&1)
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL: $scanner exited with status $status on $bundle"
    echo "$output"
    exit 1
fi

infos=$(grep -c '<VST3Info ' <<<"$output")
if [ "$infos" != 1 ]; then
    echo "FAIL: the scanner reported $infos plug-in classes, expected 1"
    echo "$output"
    exit 1
fi
info=$(grep '<VST3Info ' <<<"$output")

failures=0
expect() {
    local attribute=$1 wanted=$2 got
    got=$(sed -n "s/.* $attribute=\"\([^\"]*\)\".*/\1/p" <<<"$info")
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: $attribute is \"$got\", expected \"$wanted\""
        failures=$((failures + 1))
    fi
}
expect name "Rotanova"
expect category "Instrument|Generator"
expect vendor "Halvorn Sound"
expect version "0.2.1"
expect n_inputs 0
expect n_outputs 2
expect n_aux_inputs 0
expect n_midi_inputs 1
expect n_midi_outputs 1

if [ $failures -ne 0 ]; then
    echo "$info"
    exit 1
fi
echo "Ardour's VST3 scanner reports: $info"
