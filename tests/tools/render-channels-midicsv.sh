#!/bin/sh
# A document with rings on their own channels and rings that send controllers,
# rendered for two bars at 120 BPM and 48 kHz: the MIDI file read back by an
# independent parser (Debian's midicsv) holds exactly the events of --events, each
# on its own channel, controllers as control changes, at the nearest tick.
# Usage: render-channels-midicsv.sh RENDER_TOOL DOCUMENT WORK_DIR
set -eu
render=$1
document=$2
work=$3
mkdir -p "$work"
command -v midicsv >/dev/null || { echo "midicsv is not installed (Debian package midicsv)"; exit 1; }

"$render" --engine "$document" --bars 2 --tempo 120 --rate 48000 --seed 1 \
    --events "$work/channels.events" --out "$work/channels.mid" >/dev/null
midicsv "$work/channels.mid" >"$work/channels.csv"

# "tick kind channel data1 data2" from both; 250 frames a tick (96 ticks a beat of 24000 frames).
awk '{ kind = int($2 / 16); channel = $2 % 16
       name = kind == 9 ? "Note_on_c" : kind == 8 ? "Note_off_c" : kind == 11 ? "Control_c" : "other"
       print int($1 / 250 + 0.5), name, channel, $3, $4 }' "$work/channels.events" | sort >"$work/expected.txt"
awk -F', *' '$3 == "Note_on_c" || $3 == "Note_off_c" || $3 == "Control_c" { print $2, $3, $4, $5, $6 }' \
    "$work/channels.csv" | sort >"$work/read-back.txt"
if ! diff "$work/expected.txt" "$work/read-back.txt"; then
    echo "the MIDI file differs from the events (events left, file right)"
    exit 1
fi

# Every kind the document plays is there: drums on channel 10, notes on channels 1
# and 2, controller 74 on channel 1, 7 on channel 2 (with its rest 100), 1 on 16.
for expected in "Note_on_c 9 36" "Note_on_c 9 42" "Note_on_c 1 60" "Note_on_c 0 60" "Control_c 0 74" \
    "Control_c 1 7" "Control_c 15 1" "Control_c 1 7 100" "Control_c 0 74 0"; do
    grep -Eq " $expected( |$)" "$work/read-back.txt" || { echo "no event $expected"; exit 1; }
done
echo "channels and controllers read back by midicsv: $(wc -l <"$work/read-back.txt") events as --events wrote them"
