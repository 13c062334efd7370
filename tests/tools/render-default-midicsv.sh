#!/bin/sh
# The built-in default rendered for one bar at 120 BPM and read back by an
# independent MIDI parser (Debian's midicsv): kick 36 on steps 0, 4, 8, 12, snare
# 38 on 4 and 12, hi-hat 42 on every even step (8 hits over 16 steps), velocity 127
# on steps 0, 4, 8, 12 and 102 elsewhere; format 0, one track, 96 ticks per quarter.
# Usage: render-default-midicsv.sh RENDER_TOOL WORK_DIR
set -eu
render=$1
work=$2
mkdir -p "$work"
command -v midicsv >/dev/null || { echo "midicsv is not installed (Debian package midicsv)"; exit 1; }

"$render" --bars 1 --tempo 120 --seed 1 --out "$work/default.mid" >"$work/summary.txt"
grep -q "wrote 14 notes over 1 bar" "$work/summary.txt" || { cat "$work/summary.txt"; echo "unexpected summary"; exit 1; }
midicsv "$work/default.mid" >"$work/default.csv"

# Header: format 0, one track, 96 ticks per quarter note.
grep -q '^0, 0, Header, 0, 1, 96$' "$work/default.csv" || { echo "not a format 0 file at 96 ticks"; exit 1; }

# Note-ons as "step note velocity" (24 ticks per step at 16 steps per bar).
awk -F', *' '$3 == "Note_on_c" && $6 > 0 { if ($2 % 24 != 0) { print "off-grid " $0; exit 1 } print $2 / 24, $5, $6 }' \
    "$work/default.csv" | sort -n -k1,1 -k2,2 >"$work/notes.txt"
cat >"$work/expected.txt" <<'NOTES'
0 36 127
0 42 127
2 42 102
4 36 127
4 38 127
4 42 127
6 42 102
8 36 127
8 42 127
10 42 102
12 36 127
12 38 127
12 42 127
14 42 102
NOTES
if ! diff "$work/expected.txt" "$work/notes.txt"; then
    echo "the default bar differs (expected left, rendered right)"
    exit 1
fi

# Every note-on has its note-off (0.9 steps later, rounded to a tick), channel 1.
ons=$(awk -F', *' '$3 == "Note_on_c" && $6 > 0' "$work/default.csv" | wc -l)
offs=$(awk -F', *' '$3 == "Note_off_c" || ($3 == "Note_on_c" && $6 == 0)' "$work/default.csv" | wc -l)
[ "$ons" -eq 14 ] && [ "$offs" -eq 14 ] || { echo "$ons note-ons, $offs note-offs"; exit 1; }
awk -F', *' '$3 == "Note_off_c" && $2 % 24 != 22 { print "note-off off its place: " $0; bad = 1 } END { exit bad }' "$work/default.csv"
awk -F', *' '($3 == "Note_on_c" || $3 == "Note_off_c") && $4 != 0 { print "not channel 1: " $0; bad = 1 } END { exit bad }' "$work/default.csv"
echo "default render read back by midicsv: 14 notes as expected"
