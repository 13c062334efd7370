#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each one for a bounded time from its seed
# corpus (tests/fuzz/corpus/<target>). Prints the executions per target and fails
# when any target finds a crash; the crashing input is left in the build folder.
#
#   tools/reliability/run-fuzzers.sh [seconds per target, 60 by default] [target ...]
#
# ROTANOVA_FUZZ_BUILD names the build folder (build-reliability-fuzz by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift || true
build=${ROTANOVA_FUZZ_BUILD:-$top/build-reliability-fuzz}
all_targets=(fuzz_engine_document fuzz_base64_decode fuzz_note_state)
for optional in fuzz_window_storage fuzz_plugin_messages fuzz_framework_messages; do
    if grep -q "rotanova_fuzz_target($optional" "$top/tests/fuzz/CMakeLists.txt"; then
        all_targets+=("$optional")
    fi
done
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DROTANOVA_FUZZ=ON -DROTANOVA_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j 2 --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
summary=""
for target in "${targets[@]}"; do
    seeds="$top/tests/fuzz/corpus/$target"
    work="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target/"
    mkdir -p "$work" "$artifacts"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
             -artifact_prefix="$artifacts")
    dictionary="$top/tests/fuzz/${target#fuzz_}.dict"
    [ -f "$dictionary" ] && options+=(-dict="$dictionary")
    log="$build/$target.log"
    echo "== $target: $seconds s"
    if "$build/tests/fuzz/$target" "${options[@]}" "$work" "$seeds" >"$log" 2>&1; then
        result="ok"
    else
        result="FAILED (see $log and $artifacts)"
        status=1
        tail -n 40 "$log"
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    summary+=$(printf '%-26s %12s executions  %s' "$target" "${executions:-?}" "$result")$'\n'
done
printf '\nFuzzing, %s s per target:\n%s' "$seconds" "$summary"
exit $status
