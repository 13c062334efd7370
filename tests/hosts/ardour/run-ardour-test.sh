#!/usr/bin/env bash
# The plug-in in Ardour, headless (ardour7-lua, Debian package ardour), as an LV2 or a VST3
# build: it plays on a MIDI track, a second track records it, and the recording (read back
# with midicsv) is held against rotanova-render of DOCUMENT, the document the parameters
# should give. PARAMETERS are set by their labels through Ardour's parameter path
# ("Ring 1 Hits=3;Ring 3 Mute=1").
#
# CASE "rolled":   parameters set, then rolled and recorded in the same session.
# CASE "reloaded": parameters set with Ardour's engine stopped (no audio block runs between
#                  the change and the save), the session saved, then opened in a new Ardour
#                  process, rolled and recorded: the saved change must play.
#
# The VST3 build is found the way Ardour finds it: Ardour's own VST3 scanner writes its
# cache for a bundle in ~/.vst3, and ardour7-lua loads the plug-in by name from that cache.
#
#   run-ardour-test.sh lv2|vst3 rolled|reloaded BUNDLE RENDER COMPARE DOCUMENT PARAMETERS SCRATCH_DIR
set -uo pipefail

usage="usage: run-ardour-test.sh lv2|vst3 rolled|reloaded BUNDLE RENDER COMPARE DOCUMENT PARAMETERS SCRATCH_DIR"
format=${1:?$usage}
case_name=${2:?$usage}
bundle=${3:?$usage}
render=${4:?$usage}
compare=${5:?$usage}
document=${6:?$usage}
parameters=${7:?$usage}
scratch=${8:?$usage}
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

work=$(mktemp -d "$scratch/ardour-$format-$case_name-XXXXXX")
home="$work/home"
mkdir -p "$home/.config" "$home/.cache"
# Ardour keeps its settings and its plug-in cache under HOME; give it one of its own.
in_home() {
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$@"
}

fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*.log; do
        [ -f "$log" ] || continue
        echo "---- $(basename "$log")"
        tail -n 40 "$log"
    done
    exit 1
}

case $format in
lv2)
    mkdir -p "$work/lv2"
    ln -s "$(cd "$bundle" && pwd)" "$work/lv2/$(basename "$bundle")"
    export LV2_PATH="$work/lv2"
    plugin=$(sed -n 's/^<\([^>]*\)>.*/\1/p' "$bundle/manifest.ttl" | grep -v '#' | head -n 1)
    plugin_type=ARDOUR.PluginType.LV2
    ;;
vst3)
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    [ -x "$scanner" ] || fail "Ardour's VST3 scanner is not installed (Debian package ardour)"
    # A copy of the bundle whose files are a minute old: Ardour takes the scanner's cache
    # only when it is newer than the module by a whole second.
    mkdir -p "$home/.vst3"
    cp -R "$bundle" "$home/.vst3/"
    find "$home/.vst3" -exec touch -h -d "@$(($(date +%s) - 60))" {} +
    if ! in_home LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 120 \
        "$scanner" -f "$home/.vst3/$(basename "$bundle")" >"$work/scanner.log" 2>&1; then
        fail "Ardour's VST3 scanner did not take the bundle"
    fi
    plugin=Rotanova
    plugin_type=ARDOUR.PluginType.VST3
    ;;
*)
    echo "$usage"
    exit 2
    ;;
esac

# "Ring 1 Hits=3;Ring 3 Mute=1" as a Lua table.
lua_parameters=$(tr ';' '\n' <<<"$parameters" | sed -n 's/^\(.*[^ ]\) *= *\([-0-9.]*\)$/["\1"] = \2,/p' | tr '\n' ' ')

# One Ardour process for one step of the Lua script.
ardour_step() {
    local step=$1
    {
        echo "SESSION_DIR = \"$work/session\""
        echo "PLUGIN = \"$plugin\""
        echo "PLUGIN_TYPE = $plugin_type"
        echo "PARAMETERS = { $lua_parameters}"
        echo "ROLL_FRAMES = $((window + bar_frames / 4))"
        echo "STEP = \"$step\""
        cat "$here/record-in-ardour.lua"
    } >"$work/$step.lua"
    in_home timeout 300 ardour7-lua "$work/$step.lua" >"$work/ardour-$step.log" 2>&1 ||
        fail "Ardour did not finish the step \"$step\" ($format)"
}

case $case_name in
rolled)
    ardour_step record
    what="$format in Ardour (headless), $parameters, two bars"
    ;;
reloaded)
    ardour_step save
    grep -q "saved with the engine stopped" "$work/ardour-save.log" || fail "the session was not saved"
    ardour_step reload
    what="$format in Ardour (headless), $parameters set with the engine stopped, saved and reloaded, two bars"
    ;;
*)
    echo "$usage"
    exit 2
    ;;
esac

# The take: the one MIDI file of the session that holds events.
midi=$(find "$work/session" -name '*.mid' -path '*midifiles*' -size +0 | head -n 1)
[ -n "$midi" ] || fail "Ardour wrote no MIDI file for the recording track"

# midicsv lines "track, tick, Note_on_c, channel, note, velocity" become event lines, ticks
# turned into frames at the session's tempo and rate.
midicsv "$midi" | awk -F', *' -v rate="$rate" -v tempo="$tempo" '
    $3 == "Header" { ppqn = $6 }
    $3 == "Note_on_c" || $3 == "Note_off_c" {
        frame = int($2 * 60 * rate / (tempo * ppqn) + 0.5)
        status = ($3 == "Note_on_c" ? 144 : 128) + $4
        print frame, status, $5, $6
    }' >"$work/recorded.events"

render_events() { # document (empty: the built-in one), events file
    "$render" ${1:+--engine "$1"} --bars "$bars" --tempo "$tempo" --rate "$rate" --block 1024 --seed 1 \
        --events "$2" >"$work/render.log" 2>&1 || fail "rotanova-render failed"
}
render_events "$document" "$work/expected.events"

if ! "$compare" --before "$window" "$what" "$work/expected.events" "$work/recorded.events"; then
    # Says whether the change was lost: the take is what the plug-in plays untouched.
    render_events "" "$work/untouched.events"
    if "$compare" --before "$window" "untouched" "$work/untouched.events" "$work/recorded.events" >/dev/null 2>&1; then
        echo "FAIL: the take plays the built-in document, as if no parameter had been set"
    fi
    exit 1
fi
rm -rf "$work"
