#!/usr/bin/env bash
# The LV2 bundle in Ardour, headless (ardour7-lua, Debian package ardour): the
# plug-in plays on a MIDI track, a second track records it, and the recording
# (read back with midicsv) is held against rotanova-render. Ring 1 Hits is set
# to 8 through Ardour's parameter path, so the render plays the default
# document with eight kicks a bar.
#
#   run-ardour-lv2-test.sh BUNDLE RENDER COMPARE DOCUMENT SCRATCH_DIR
set -uo pipefail

bundle=${1:?usage: run-ardour-lv2-test.sh BUNDLE RENDER COMPARE DOCUMENT SCRATCH_DIR}
render=${2:?}
compare=${3:?}
document=${4:?}
scratch=${5:?}
here=$(cd "$(dirname "$0")" && pwd)

for tool in ardour7-lua midicsv; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (Debian packages ardour and midicsv)"
        exit 1
    fi
done

rate=48000
tempo=120 # a new Ardour session's tempo
bars=2
bar_frames=96000
window=$((bars * bar_frames))

work=$(mktemp -d "$scratch/ardour-XXXXXX")
mkdir -p "$work/lv2" "$work/home"
ln -s "$(cd "$bundle" && pwd)" "$work/lv2/$(basename "$bundle")"
uri=$(sed -n 's/^<\([^>]*\)>.*/\1/p' "$bundle/manifest.ttl" | grep -v '#' | head -n 1)

{
    echo "SESSION_DIR = \"$work/session\""
    echo "PLUGIN_URI = \"$uri\""
    echo "ROLL_FRAMES = $((window + bar_frames / 4))"
    echo "PARAMETERS = { [\"Ring 1 Hits\"] = 8 }"
    cat "$here/record-lv2-in-ardour.lua"
} >"$work/record.lua"

# Ardour keeps its settings under HOME; give it one of its own.
if ! HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    LV2_PATH="$work/lv2" timeout 300 ardour7-lua "$work/record.lua" >"$work/ardour.log" 2>&1; then
    echo "FAIL: Ardour did not record the plug-in"
    tail -n 40 "$work/ardour.log"
    exit 1
fi
midi=$(find "$work/session" -name '*.mid' -path '*midifiles*' | head -n 1)
if [ -z "$midi" ]; then
    echo "FAIL: Ardour wrote no MIDI file for the recording track"
    tail -n 40 "$work/ardour.log"
    exit 1
fi

# midicsv lines "track, tick, Note_on_c, channel, note, velocity" become event
# lines, ticks turned into frames at the session's tempo and rate.
midicsv "$midi" | awk -F', *' -v rate="$rate" -v tempo="$tempo" '
    $3 == "Header" { ppqn = $6 }
    $3 == "Note_on_c" || $3 == "Note_off_c" {
        frame = int($2 * 60 * rate / (tempo * ppqn) + 0.5)
        status = ($3 == "Note_on_c" ? 144 : 128) + $4
        print frame, status, $5, $6
    }' >"$work/recorded.events"

if ! "$render" --engine "$document" --bars "$bars" --tempo "$tempo" --rate "$rate" --block 1024 --seed 1 \
    --events "$work/expected.events" >"$work/render.log" 2>&1; then
    echo "FAIL: rotanova-render failed"
    cat "$work/render.log"
    exit 1
fi

if ! "$compare" --before "$window" "LV2 in Ardour (headless), default document with Ring 1 Hits 8, two bars" \
    "$work/expected.events" "$work/recorded.events"; then
    exit 1
fi
rm -rf "$work"
