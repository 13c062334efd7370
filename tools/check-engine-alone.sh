#!/usr/bin/env bash
# Builds the engine and its tests alone (ROTANOVA_WITH_PAGE=OFF) with Node.js out of reach,
# and runs them: the engine needs neither Node nor the page. Node is replaced by a stand-in
# that fails, first on PATH and first where CMake looks for programs, so any use of it
# breaks the configure or the build; afterwards the stand-in must never have run.
#   check-engine-alone.sh [BUILD_DIR]   (default build-engine-alone)
#   ROTANOVA_JOBS                       parallel jobs (default 2)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-engine-alone}
jobs=${ROTANOVA_JOBS:-2}

stand_in=$(mktemp -d)
trap 'rm -rf "$stand_in"' EXIT
for name in node nodejs npm npx; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\necho "%s is out of reach in this build" >&2\nexit 1\n' \
        "$name" "$stand_in" "$name" >"$stand_in/$name"
    chmod +x "$stand_in/$name"
done
export PATH="$stand_in:$PATH"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DROTANOVA_WITH_PAGE=OFF \
    -DROTANOVA_BUILD_BENCH=OFF "-DCMAKE_PROGRAM_PATH=$stand_in"
cmake --build "$build" -j "$jobs" --target engine_tests
ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ -e "$stand_in/ran" ]; then
    echo "Node was asked for:" >&2
    cat "$stand_in/ran" >&2
    exit 1
fi
if grep -q '^ROTANOVA_NODE' "$build/CMakeCache.txt"; then
    echo "the configure looked for Node" >&2
    exit 1
fi
echo "the engine and its tests built and passed without Node"
