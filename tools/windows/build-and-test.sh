#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 module (with its WebView2 editor) and the Windows
# tests with mingw-w64 into build-windows/, and runs the tests under Wine: the editor's
# platform layer, the VST3 test host's cases, the module against rotanova-render built
# for Linux, and the editor in the test host with a stand-in WebView2 runtime (on a
# virtual display). Extra arguments go to ctest.
#   ROTANOVA_LINUX_RENDER  a Linux rotanova-render to compare with; by default it is
#                          built here into build-windows-linux/
#   ROTANOVA_WINDOWS_BUILD the build folder (default build-windows)
#   ROTANOVA_JOBS          parallel jobs (default 2)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
jobs=${ROTANOVA_JOBS:-2}
build=${ROTANOVA_WINDOWS_BUILD:-build-windows}

linux_render=${ROTANOVA_LINUX_RENDER:-}
if [ -z "$linux_render" ]; then
    cmake -S . -B "$build-linux" -DCMAKE_BUILD_TYPE=Release \
        -DROTANOVA_BUILD_TESTS=OFF -DROTANOVA_BUILD_BENCH=OFF
    cmake --build "$build-linux" --target rotanova-render -j "$jobs"
    linux_render="$(cd "$build-linux" && pwd)/bin/rotanova-render"
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DROTANOVA_LINUX_RENDER="$linux_render"
cmake --build "$build" -j "$jobs"

# Make the Wine prefix once, before tests start in parallel.
ROTANOVA_WINEPREFIX="$(cd "$build" && pwd)/wine-prefix" tools/windows/wine-run.sh wineboot --init 2>/dev/null || true

ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
