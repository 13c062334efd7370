#!/usr/bin/env bash
# Checks that C and C++ files follow .clang-format and the page's files follow
# page/.prettierrc.json. With no arguments it checks every tracked file; with
# arguments, only those files (by extension). Prints each file out of format and
# fails if there is one. `tools/check-format.sh --fix` rewrites the whole tree.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prettier="$top/page/node_modules/.bin/prettier"
[ -x "$prettier" ] || { echo "prettier is missing: run npm ci in page/" >&2; exit 2; }
command -v clang-format >/dev/null || { echo "clang-format is missing (Debian package clang-format)" >&2; exit 2; }

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi

cxx=()
web=()
if [ $# -gt 0 ]; then
    for f in "$@"; do
        case "$f" in
            *.cpp | *.hpp | *.h | *.c) cxx+=("$f") ;;
            *.js | *.mjs | *.css | *.html | *.json) web+=("$f") ;;
        esac
    done
else
    cd "$top"
    mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c')
    mapfile -t web < <(git ls-files 'page/*.js' 'page/*.mjs' 'page/*.css' 'page/*.html' 'page/*.json' |
        grep -v -E '(^|/)package-lock\.json$')
fi

status=0
if [ ${#cxx[@]} -gt 0 ]; then
    if [ $fix = 1 ]; then
        clang-format --style="file:$top/.clang-format" -i "${cxx[@]}"
    else
        for f in "${cxx[@]}"; do
            if ! clang-format --style="file:$top/.clang-format" "$f" | cmp -s - "$f"; then
                echo "not formatted: $f"
                status=1
            fi
        done
    fi
fi
if [ ${#web[@]} -gt 0 ]; then
    if [ $fix = 1 ]; then
        "$prettier" --config "$top/page/.prettierrc.json" --ignore-path "$top/page/.prettierignore" --log-level warn --write "${web[@]}"
    elif ! out=$("$prettier" --config "$top/page/.prettierrc.json" --ignore-path "$top/page/.prettierignore" --list-different "${web[@]}"); then
        [ -n "$out" ] && printf 'not formatted: %s\n' $out
        status=1
    fi
fi
[ $status = 0 ] && [ $fix = 0 ] && echo "format: every file checked is formatted"
exit $status
