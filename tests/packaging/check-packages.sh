#!/usr/bin/env bash
# Packs the release files from the build folders the test command made (tools/package.sh,
# which builds nothing that is up to date) and checks them as users and tools meet them:
#  - each archive lists exactly the expected files;
#  - the .deb unpacked into a scratch root (dpkg-deb -x): lv2ls and lv2info find Rotanova
#    and its presets there, Ardour's VST3 scanner loads the bundle, rotanova-render runs;
#  - lintian reports no error;
#  - install.sh installs into a scratch HOME (and, with --system, under DESTDIR) and
#    --uninstall takes everything away again;
#  - the user manual each release file carries opens in Chromium with every picture shown.
# Usage: check-packages.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
windows_build=$(cd "${2:-$top/build-windows}" && pwd)
version=$(sed -n 's/^project(Rotanova VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
uri="https://halvorn-sound.example/plugins/rotanova"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$top/tools/package.sh" --build "$build" --windows-build "$windows_build" --out "$work/dist" || {
    echo "FAIL: tools/package.sh"
    exit 1
}
tarball="$work/dist/Rotanova-$version-Linux-x86_64.tar.gz"
deb="$work/dist/rotanova_${version}_amd64.deb"
zip="$work/dist/Rotanova-$version-Windows.zip"

# One expected list per archive: file paths, sorted, without folders.
same_files() { # what expected-list actual-list
    if [ "$2" != "$3" ]; then
        fail "$1 holds other files than expected (< expected, > found):"
        diff <(echo "$2") <(echo "$3")
    fi
}
bundles() { # prefix of the VST3 folder, prefix of the LV2 folder
    printf '%s\n' "$1/Rotanova.vst3/Contents/x86_64-linux/Rotanova.so" \
        "$1/Rotanova.vst3/Contents/x86_64-linux/rotanova-webview" \
        "$2/Rotanova.lv2/Rotanova_dsp.so" "$2/Rotanova.lv2/Rotanova_dsp.ttl" "$2/Rotanova.lv2/Rotanova_ui.so" \
        "$2/Rotanova.lv2/Rotanova_ui.ttl" "$2/Rotanova.lv2/manifest.ttl" "$2/Rotanova.lv2/presets.ttl" \
        "$2/Rotanova.lv2/rotanova-webview"
}

# --- the Linux archive ---------------------------------------------------------------
name="Rotanova-$version-Linux-x86_64"
expected=$( (bundles "$name/vst3" "$name/lv2"
    printf '%s\n' "$name/INSTALL" "$name/install.sh" "$name/Rotanova-Manual.html" "$name/clap/Rotanova.clap" \
        "$name/clap/rotanova-webview" \
        "$name/bin/Rotanova" "$name/bin/rotanova-render" "$name/bin/rotanova-webview") | sort)
same_files "$(basename "$tarball")" "$expected" "$(tar -tzf "$tarball" | grep -v '/$' | sort)"

# --- the Debian package --------------------------------------------------------------
expected=$( (bundles "./usr/lib/vst3" "./usr/lib/lv2"
    printf '%s\n' ./usr/lib/clap/Rotanova.clap ./usr/lib/clap/rotanova-webview ./usr/bin/Rotanova \
        ./usr/bin/rotanova-render ./usr/bin/rotanova-webview ./usr/share/doc/rotanova/copyright \
        ./usr/share/doc/rotanova/manual.html \
        ./usr/share/doc/rotanova/changelog.gz ./usr/share/man/man1/Rotanova.1.gz \
        ./usr/share/man/man1/rotanova-render.1.gz ./usr/share/man/man1/rotanova-webview.1.gz) | sort)
same_files "$(basename "$deb")" "$expected" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libwebkit2gtk-4.1-0; do
    grep -q "\b$library\b" <<<"$depends" || fail "the package's Depends ($depends) names no $library"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

root="$work/root"
dpkg-deb -x "$deb" "$root"
listed=$(LV2_PATH="$root/usr/lib/lv2" lv2ls 2>&1)
grep -qx "$uri" <<<"$listed" || fail "lv2ls does not find $uri in the unpacked package: $listed"
info=$(LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" 2>&1)
grep -q 'Name: *Rotanova$' <<<"$info" || fail "lv2info does not name the unpacked plug-in Rotanova"
for preset in "Four on the Floor" "Hook"; do
    grep -q "^[[:space:]]*$preset\$" <<<"$info" || fail "lv2info lists no preset \"$preset\" in the unpacked package"
done
if ! "$top/tests/hosts/scanner/check-vst3-scanner.sh" "$root/usr/lib/vst3/Rotanova.vst3" >"$work/scanner.log" 2>&1; then
    fail "Ardour's VST3 scanner does not load the unpacked bundle:"
    cat "$work/scanner.log"
fi
"$root/usr/bin/rotanova-render" --bars 1 --out "$work/one-bar.mid" >/dev/null 2>&1 \
    && [ "$(head -c 4 "$work/one-bar.mid")" = MThd ] || fail "the unpacked rotanova-render does not render a MIDI file"

lintian_log="$work/lintian.log"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" >"$lintian_log" 2>&1
lintian_status=$?
cat "$lintian_log"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors for $(basename "$deb")"
grep -q '^E:' "$lintian_log" && fail "lintian lists errors"

# --- the Windows archive -------------------------------------------------------------
expected=$( (find "$windows_build/bin/Rotanova.vst3" -type f -printf 'Rotanova.vst3/%P\n'
    echo Rotanova-Manual.html) | sort)
grep -qx 'Rotanova.vst3/Contents/x86_64-win/Rotanova.vst3' <<<"$expected" \
    || fail "the Windows build has no Rotanova.vst3/Contents/x86_64-win/Rotanova.vst3"
same_files "$(basename "$zip")" "$expected" "$(unzip -Z1 "$zip" | grep -v '/$' | sort)"

# --- the manual in each release file --------------------------------------------------
manuals="$work/manuals"
mkdir -p "$manuals/zip"
tar -C "$manuals" -xzf "$tarball" "$name/Rotanova-Manual.html"
unzip -q "$zip" Rotanova-Manual.html -d "$manuals/zip"
pictures=$(grep -o '](images/[^)]*)' "$top/docs/manual.md" | wc -l)
node "$top/tests/packaging/check-manual-html.mjs" "$pictures" "$manuals/$name/Rotanova-Manual.html" \
    "$root/usr/share/doc/rotanova/manual.html" "$manuals/zip/Rotanova-Manual.html" \
    || fail "a release file's manual does not show every picture"

# --- install.sh ----------------------------------------------------------------------
tar -C "$work" -xzf "$tarball"
installer="$work/$name/install.sh"
home="$work/home"
mkdir -p "$home/.vst3" "$home/.lv2/Other.lv2"
user_files=$( (bundles "$home/.vst3" "$home/.lv2"
    printf '%s\n' "$home/.clap/Rotanova.clap" "$home/.clap/rotanova-webview" "$home/.local/bin/Rotanova" \
        "$home/.local/bin/rotanova-render" "$home/.local/bin/rotanova-webview") | sort)
for pass in install update; do
    HOME="$home" "$installer" >"$work/install.log" 2>&1 || fail "install.sh ($pass) failed: $(cat "$work/install.log")"
    same_files "the per-user install ($pass)" "$user_files" \
        "$(find "$home" -type f | sort)"
done
[ -x "$home/.local/bin/Rotanova" ] && [ -x "$home/.clap/rotanova-webview" ] || fail "installed programs are not executable"
grep -qx "$uri" <<<"$(LV2_PATH="$home/.lv2" lv2ls 2>&1)" || fail "lv2ls does not find Rotanova in ~/.lv2"
HOME="$home" "$installer" --uninstall >"$work/install.log" 2>&1 || fail "install.sh --uninstall failed"
[ -z "$(find "$home" -type f)" ] || fail "files left after --uninstall: $(find "$home" -type f)"
[ -d "$home/.lv2/Other.lv2" ] || fail "--uninstall removed a bundle that is not Rotanova's"

stage="$work/stage"
DESTDIR="$stage" HOME="$home" "$installer" --system >"$work/install.log" 2>&1 || fail "install.sh --system failed"
system_files=$( (bundles "$stage/usr/local/lib/vst3" "$stage/usr/local/lib/lv2"
    printf '%s\n' "$stage/usr/local/lib/clap/Rotanova.clap" "$stage/usr/local/lib/clap/rotanova-webview" \
        "$stage/usr/local/bin/Rotanova" "$stage/usr/local/bin/rotanova-render" \
        "$stage/usr/local/bin/rotanova-webview") | sort)
same_files "the system-wide install" "$system_files" "$(find "$stage" -type f | sort)"
DESTDIR="$stage" "$installer" --system --uninstall >"$work/install.log" 2>&1 || fail "install.sh --system --uninstall failed"
[ -z "$(find "$stage" -type f)" ] || fail "files left after --system --uninstall"

if [ "$failures" -eq 0 ]; then
    echo "The release files of Rotanova $version are complete, install and uninstall: $(cd "$work/dist" && ls | tr '\n' ' ')"
fi
exit "$failures"
