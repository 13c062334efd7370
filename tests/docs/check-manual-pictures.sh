#!/usr/bin/env bash
# Checks that the pictures the user manual shows are the pictures a folder holds: every image
# the manual names (images/NAME.png) is there as a PNG, and the folder holds no picture the
# manual does not name. With --take PAGE.html the folder is first filled by the picture script
# (tools/manual-pictures), which must take every picture without error.
# Usage: check-manual-pictures.sh MANUAL.md FOLDER [--take PAGE.html]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
manual=$1
folder=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if [ "${3:-}" = --take ]; then
    rm -rf "$folder"
    node "$top/tools/manual-pictures/take-pictures.mjs" --page "$4" --out "$folder" || fail "the picture script failed"
fi

named=$(grep -o '](images/[^)]*)' "$manual" | sed 's/^](images\///; s/)$//' | sort -u)
[ -n "$named" ] || fail "$manual names no picture"
for name in $named; do
    if [ ! -f "$folder/$name" ]; then
        fail "$manual shows images/$name, which $folder does not hold"
    elif [ "$(head -c 8 "$folder/$name" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
        fail "$folder/$name is not a PNG file"
    fi
done
for file in "$folder"/*.png; do
    [ -e "$file" ] || continue
    grep -qx "$(basename "$file")" <<<"$named" || fail "$folder holds $(basename "$file"), which the manual does not show"
done
# The picture script knows exactly the pictures the manual shows.
listed=$(node "$top/tools/manual-pictures/take-pictures.mjs" --list | sed 's/$/.png/' | sort -u)
[ "$listed" = "$named" ] || fail "the picture script's pictures differ from the manual's: $(diff <(echo "$named") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"

[ "$failures" -eq 0 ] && echo "the manual's $(wc -w <<<"$named") pictures are all in $folder"
exit "$failures"
