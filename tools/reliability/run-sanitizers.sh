#!/usr/bin/env bash
# The C++ tests under sanitizers, each build in a folder of its own:
#  1. AddressSanitizer + UndefinedBehaviorSanitizer: every C++ test program (the fuzz
#     targets replay their seed corpus), run by ctest. Left out: the page's Node and
#     browser tests, the format hosts' and bundle tests (they load plug-in modules and hosts
#     built without the sanitizer) and the editor in a real web view.
#  2. ThreadSanitizer: the hand-over stress and host-misbehaviour tests.
#
#   tools/reliability/run-sanitizers.sh [asan|tsan ...]   (both by default)
#
# ROTANOVA_STRESS_SECONDS sets how long each stress case runs (2 s by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
asan_build=${ROTANOVA_ASAN_BUILD:-$top/build-reliability-asan}
tsan_build=${ROTANOVA_TSAN_BUILD:-$top/build-reliability-tsan}
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(asan tsan)

# Tests that cannot run under a sanitizer (see above), as a ctest regular expression.
not_under_sanitizer='^page-|host_tests|_bundle_|_in_ardour_|_in_jalv|_qtractor_|every_factory_program|_their_host_gives|standalone|real_web_view|^windows_|_NOT_BUILT$'

configure() { # folder, compiler flags
    cmake -S "$top" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROTANOVA_BUILD_BENCH=OFF \
        -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" \
        -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" -DCMAKE_MODULE_LINKER_FLAGS="$2" \
        >"$1.configure.log" 2>&1 || { cat "$1.configure.log"; exit 1; }
}

# The test programs of a configured build, without the format hosts, and the tools its tests run.
test_programs() {
    cmake --build "$1" --target help | sed -n 's/^\.\.\. //p' |
        grep -E '_tests$|^fuzz_|^rotanova-render$|^rotanova-ring-fields$|^rotanova-manual-tables$' | grep -v -E 'host_tests$'
}

status=0
for run in "${runs[@]}"; do
    case "$run" in
    asan)
        configure "$asan_build" "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        mapfile -t programs < <(test_programs "$asan_build")
        cmake --build "$asan_build" -j 2 --target "${programs[@]}"
        echo "== AddressSanitizer + UndefinedBehaviorSanitizer: ${programs[*]}"
        ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
            ctest --test-dir "$asan_build" --output-on-failure -j 2 -E "$not_under_sanitizer" || status=1
        ;;
    tsan)
        configure "$tsan_build" "-fsanitize=thread -fno-omit-frame-pointer"
        cmake --build "$tsan_build" -j 2 --target stress_tests
        echo "== ThreadSanitizer: stress_tests"
        TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
            ctest --test-dir "$tsan_build" --output-on-failure -j 1 -R 'StateHandOverStress|HostMisbehaviour' || status=1
        ;;
    *)
        echo "unknown run '$run' (asan or tsan)" >&2
        exit 2
        ;;
    esac
done
exit $status
