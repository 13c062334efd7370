#!/usr/bin/env bash
# The user manual names the release files and its own title with the project's version: every
# version it mentions is the one in CMakeLists.txt.
# Usage: check-manual-version.sh MANUAL.md
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(Rotanova VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
mentioned=$(grep -oE '(Rotanova-|rotanova_|title: Rotanova )[0-9]+\.[0-9]+\.[0-9]+' "$1" | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | sort -u)
[ -n "$mentioned" ] || { echo "FAIL: $1 names no version"; exit 1; }
if [ "$mentioned" != "$version" ]; then
    echo "FAIL: $1 names the versions $(echo $mentioned), the project is $version"
    exit 1
fi
echo "$1 names version $version throughout"
