#!/usr/bin/env bash
# Builds everything and runs every test: C++ unit tests, the page's Node and browser
# tests, the format hosts, the editor under Xvfb and the Windows module under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/tools/build.sh"
ctest --test-dir build --output-on-failure -j 2 "$@"
