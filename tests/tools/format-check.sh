#!/bin/sh
# tools/check-format.sh fails on a C++ and a page file out of format, naming both,
# and passes on the same files once formatted.
set -eu
check=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
printf 'int  main( ){return 0;}\n' >"$work/untidy.cpp"
printf 'export const a = "x"\n' >"$work/untidy.js"

if "$check" "$work/untidy.cpp" "$work/untidy.js" >"$work/out" 2>&1; then
    echo "the check passed files out of format"; cat "$work/out"; exit 1
fi
for f in untidy.cpp untidy.js; do
    grep -q "not formatted: .*$f" "$work/out" || { echo "$f not named:"; cat "$work/out"; exit 1; }
done

"$check" --fix "$work/untidy.cpp" "$work/untidy.js"
"$check" "$work/untidy.cpp" "$work/untidy.js" || { echo "the check failed formatted files"; exit 1; }
grep -q "export const a = 'x';" "$work/untidy.js" || { echo "the page's style was not applied:"; cat "$work/untidy.js"; exit 1; }
echo "ok"
