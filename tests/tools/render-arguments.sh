#!/bin/sh
# rotanova-render's command line: bad arguments and rejected documents exit 2 with a
# message; --events lists frames; documents are read as text or base64; a seed
# makes a render reproducible; --print-document still works.
# Usage: render-arguments.sh RENDER_TOOL WORK_DIR
set -u
render=$1
work=$2
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_status() {
    want=$1; shift
    "$render" "$@" >"$work/out.txt" 2>"$work/err.txt"
    got=$?
    [ "$got" -eq "$want" ] || fail "rotanova-render $* exited $got, expected $want"
}

expect_status 2
expect_status 2 --bars 2
expect_status 2 --out
expect_status 2 --bars 0 --out "$work/x.mid"
expect_status 2 --bars two --out "$work/x.mid"
expect_status 2 --tempo -5 --out "$work/x.mid"
expect_status 2 --rate 0 --out "$work/x.mid"
expect_status 2 --block 0 --out "$work/x.mid"
expect_status 2 --seed -1 --out "$work/x.mid"
expect_status 2 --seed 4294967296 --out "$work/x.mid"
expect_status 2 --start-beat -1 --out "$work/x.mid"
expect_status 2 --frobnicate 1 --out "$work/x.mid"
grep -q usage "$work/err.txt" || fail "no usage message for an unknown argument"

expect_status 2 --engine "$work/missing.txt" --out "$work/x.mid"
grep -q "cannot read" "$work/err.txt" || fail "no message for an unreadable document"
printf 'hello\nview rings\n' >"$work/rejected.txt"
expect_status 2 --engine "$work/rejected.txt" --out "$work/x.mid"
grep -q "not an engine document" "$work/err.txt" || fail "no message for a rejected document"

# A document as text and as its base64 state value render the same.
printf 'rotanova 1\nview rings\ndrum 1\nchannel 5\nstepsPerBar 16\nring note=40 hits=3 steps=8 rotation=1\n' >"$work/doc.txt"
base64 -w0 "$work/doc.txt" >"$work/doc.b64"
expect_status 0 --engine "$work/doc.txt" --bars 1 --seed 9 --events "$work/text.events"
expect_status 0 --engine "$work/doc.b64" --bars 1 --seed 9 --events "$work/b64.events"
cmp -s "$work/text.events" "$work/b64.events" || fail "text and base64 documents render differently"
# Hits 3 over 8 with rotation 1: positions 1, 4, 7 (and 9, 12, 15), on channel 5 (status 148).
awk '$2 == 148 { printf "%s ", $1 / 6000 } END { print "" }' "$work/text.events" >"$work/steps.txt"
[ "$(cat "$work/steps.txt")" = "1 4 7 9 12 15 " ] || fail "events: steps $(cat "$work/steps.txt")"
awk 'NF != 4 { bad = 1 } END { exit bad }' "$work/text.events" || fail "events lines are not four numbers"

# One seed, one render; the summary names notes, bars and file.
cat >"$work/chance.txt" <<'DOC'
rotanova 1
ring note=36 hits=16 steps=16 chance=0.5 humanize=0.1 velocity=0.2 velocityTo=1
DOC
expect_status 0 --engine "$work/chance.txt" --seed 42 --out "$work/a.mid" --events "$work/a.events"
grep -q "notes over 4 bars" "$work/out.txt" || fail "summary: $(cat "$work/out.txt")"
grep -q "a.mid" "$work/out.txt" || fail "summary does not name the file"
expect_status 0 --engine "$work/chance.txt" --seed 42 --out "$work/b.mid"
cmp -s "$work/a.mid" "$work/b.mid" || fail "the same seed rendered differently"
expect_status 0 --engine "$work/chance.txt" --seed 43 --out "$work/c.mid"
cmp -s "$work/a.mid" "$work/c.mid" && fail "another seed rendered the same"

# --start-beat: the transport starts at beat 2, so the first kick of the default is
# the one of step 8 (beat 2), at frame 0.
expect_status 0 --start-beat 2 --bars 1 --seed 1 --events "$work/start.events"
[ "$(head -n 1 "$work/start.events")" = "0 144 36 127" ] || fail "start beat: $(head -n 1 "$work/start.events")"

# --print-document keeps working, from a file and from standard input.
expect_status 0 --print-document "$work/doc.txt"
grep -q '^channel 5$' "$work/out.txt" || fail "--print-document FILE"
"$render" --print-document <"$work/doc.b64" | grep -q '^channel 5$' || fail "--print-document from standard input"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "rotanova-render arguments: all checks passed"
