#!/usr/bin/env bash
# Builds everything and runs every test:
#  0. the format check (tools/check-format.sh: clang-format and prettier);
#  1. build/ : C++ unit tests, the page's Node and browser tests, the format hosts
#     (VST3, CLAP, LV2, JACK, Ardour), the editor in a real web view under Xvfb;
#  2. the Windows module, cross-built with mingw-w64 and tested under Wine;
#  3. the C++ tests under AddressSanitizer + UndefinedBehaviorSanitizer, the
#     hand-over stress test under ThreadSanitizer;
#  4. the release files packed from those build folders (tools/package.sh) and checked:
#     archive contents, the .deb unpacked and loaded, lintian, install.sh;
#  5. every fuzz target for a bounded time (ROTANOVA_FUZZ_SECONDS, 60 by default);
#  6. build-engine-alone/ : the engine and its tests without the page, Node.js out of reach
#     (tools/check-engine-alone.sh).
# Every stage runs; the script fails at the end if any stage failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

failed=()
stage() { # name, command...
    local name=$1
    shift
    echo "=== $name"
    if "$@"; then echo "=== $name: passed"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

stage "build" "$top/tools/build.sh" || true
built=$((${#failed[@]} == 0))
stage "format" "$top/tools/check-format.sh"
if [ "$built" = 1 ]; then
    stage "tests" ctest --test-dir build --output-on-failure -j 2
    stage "windows" env ROTANOVA_LINUX_RENDER="$top/build/bin/rotanova-render" "$top/tools/windows/build-and-test.sh"
    stage "packages" "$top/tests/packaging/check-packages.sh" "$top/build" "$top/build-windows"
fi
stage "sanitizers" "$top/tools/reliability/run-sanitizers.sh"
stage "fuzzers" "$top/tools/reliability/run-fuzzers.sh" "${ROTANOVA_FUZZ_SECONDS:-60}"
stage "engine alone" "$top/tools/check-engine-alone.sh" "$top/build-engine-alone"

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All tests passed."
