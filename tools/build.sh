#!/usr/bin/env bash
# Configures and builds everything into build/ (plug-in bundles, standalone, tools, tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
