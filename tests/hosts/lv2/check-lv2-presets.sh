#!/usr/bin/env bash
# lv2info (lilv-utils) lists every factory program of the bundle as a preset, by the name
# the page gives it, and lilv reads the preset file without an error; every preset of a
# kind sits in that kind's bank. Usage: check-lv2-presets.sh BUNDLE PROGRAM_NAMES_TSV
set -uo pipefail

bundle=${1:?usage: check-lv2-presets.sh BUNDLE PROGRAM_NAMES_TSV}
names=${2:?usage: check-lv2-presets.sh BUNDLE PROGRAM_NAMES_TSV}
source "$(dirname "$0")/lv2info-of-bundle.sh"
lv2info_of_bundle "$bundle"

failures=0
if grep -qi 'error' <<<"$info"; then
    echo "FAIL: lilv reports errors reading the bundle:"
    grep -i 'error' <<<"$info"
    failures=$((failures + 1))
fi
# The preset labels: the lines after "Presets:" that are indented further.
listed=$(awk '/^\tPresets:/ {on = 1; sub(/^\tPresets: */, ""); if ($0 != "") print; next}
              on && /^\t\t/ {sub(/^[ \t]+/, ""); print; next}
              on && /^\t         / {sub(/^[ \t]+/, ""); print; next}
              on {on = 0}' <<<"$info" | sort)
expected=$(cut -f4 "$names" | sort)
if [ "$listed" != "$expected" ]; then
    echo "FAIL: lv2info's presets differ from the factory programs (< expected, > listed):"
    diff <(echo "$expected") <(echo "$listed")
    failures=$((failures + 1))
fi
for kind in drums melodic; do
    want=$(awk -F'\t' -v k="$kind" '$2 == k' "$names" | wc -l)
    have=$(grep -c "pset:bank <$uri#bank-$kind>" "$bundle/presets.ttl")
    if [ "$want" != "$have" ]; then
        echo "FAIL: $have presets in the $kind bank, expected $want"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "lv2info lists all $(wc -l <"$names") factory programs of $uri"
exit "$failures"
