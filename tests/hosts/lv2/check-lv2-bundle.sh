#!/usr/bin/env bash
# Checks an LV2 bundle with the LV2 tools of Debian: lv2_validate (lv2-dev, with
# sordi) against the LV2 vocabularies Debian installs, and lv2info (lilv-utils), which
# must list its ports. Usage: check-lv2-bundle.sh BUNDLE VOCABULARY_TTL...
# (the vocabularies the framework uses that Debian does not describe).
set -uo pipefail

bundle=${1:?usage: check-lv2-bundle.sh BUNDLE VOCABULARY_TTL...}
vocabulary=("${@:2}")
for tool in lv2_validate sord_validate lv2info; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (Debian packages lv2-dev, sordi, lilv-utils)"
        exit 1
    fi
done

validation=$(lv2_validate "${vocabulary[@]}" "$bundle"/*.ttl 2>&1)
if [ $? -ne 0 ] || grep -q '^error:' <<<"$validation"; then
    echo "FAIL: lv2_validate found errors in $bundle:"
    echo "$validation"
    exit 1
fi

source "$(dirname "$0")/lv2info-of-bundle.sh"
lv2info_of_bundle "$bundle"

failures=0
ports=$(grep -c '^	Port [0-9]*:' <<<"$info")
if [ "$ports" != 104 ]; then
    echo "FAIL: lv2info lists $ports ports, expected 104 (2 audio, 2 event, 100 control)"
    failures=$((failures + 1))
fi
for symbol in lv2_audio_out_1 lv2_audio_out_2 lv2_events_in lv2_events_out swing channel playhead running \
    ring1_hits ring1_steps ring1_rotation ring1_velocity ring1_chance ring1_mute ring16_mute; do
    if ! grep -q "Symbol: *$symbol\$" <<<"$info"; then
        echo "FAIL: lv2info lists no port with the symbol $symbol"
        failures=$((failures + 1))
    fi
done
if ! grep -q 'Name: *Rotanova$' <<<"$info"; then
    echo "FAIL: lv2info does not name the plug-in Rotanova"
    failures=$((failures + 1))
fi
if [ $failures -ne 0 ]; then
    echo "$info"
    exit 1
fi
echo "lv2_validate and lv2info accept $bundle ($ports ports)"
