#!/usr/bin/env bash
# Writes the release files into dist/:
#   Rotanova-<version>-Linux-x86_64.tar.gz  the bundles, the standalone, rotanova-render, the
#                                           editor's helper beside every module, INSTALL, install.sh
#   rotanova_<version>_amd64.deb            the same in the Debian locations
#   Rotanova-<version>-Windows.zip          the Rotanova.vst3 bundle folder
# Each carries the user manual (docs/manual.md) as one HTML file with its pictures inside:
# Rotanova-Manual.html beside the bundles, /usr/share/doc/rotanova/manual.html in the .deb.
# It brings the build folders up to date (an up-to-date folder, as the test command leaves
# it, is reused as it is) and makes them when they are missing.
# Usage: tools/package.sh [--build DIR] [--windows-build DIR] [--out DIR] [--no-windows]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

build=build
windows_build=build-windows
out=dist
windows=1
while [ $# -gt 0 ]; do
    case $1 in
        --build) build=$2; shift 2 ;;
        --windows-build) windows_build=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        --no-windows) windows=0; shift ;;
        *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

version=$(sed -n 's/^project(Rotanova VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
jobs=${ROTANOVA_JOBS:-$(nproc)}

# The build folders: reused when the test command made them, made otherwise.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$jobs" --target rotanova-all rotanova-render rotanova-webview
if [ "$windows" = 1 ]; then
    if [ ! -f "$windows_build/CMakeCache.txt" ]; then
        cmake -S . -B "$windows_build" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DROTANOVA_BUILD_TESTS=OFF
    fi
    cmake --build "$windows_build" -j "$jobs" --target Rotanova-vst3
fi

bin="$build/bin"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The manual, converted once by pandoc: its pictures and style sheet go into the file itself.
command -v pandoc >/dev/null || { echo "package.sh: pandoc is missing (Debian package pandoc)" >&2; exit 1; }
manual="$work/Rotanova-Manual.html"
pandoc docs/manual.md --from markdown --to html5 --standalone --self-contained --toc --toc-depth=1 \
    --resource-path=docs --css=tools/packaging/manual.css --metadata title="Rotanova $version" \
    --output "$manual"
chmod 644 "$manual"

# Release copies carry no debugging symbols.
strip_binary() {
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$1"
}
# A bundle folder copied with its modules stripped: shared objects 0644, programs 0755.
copy_bundle() { # source destination-folder
    mkdir -p "$2"
    cp -R "$1" "$2/"
    local copy
    copy="$2/$(basename "$1")"
    find "$copy" -type d -exec chmod 755 {} +
    find "$copy" -type f -exec chmod 644 {} +
    find "$copy" -type f -name '*.so' -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
    find "$copy" -type f -name 'rotanova-webview' -exec chmod 755 {} + \
        -exec strip --strip-unneeded --remove-section=.comment --remove-section=.note {} +
}
install_file() { # mode source destination-folder
    mkdir -p "$3"
    install -m "$1" "$2" "$3/"
    strip_binary "$3/$(basename "$2")"
}

# --- Linux archive -------------------------------------------------------------------
name="Rotanova-$version-Linux-x86_64"
stage="$work/$name"
copy_bundle "$bin/Rotanova.vst3" "$stage/vst3"
copy_bundle "$bin/Rotanova.lv2" "$stage/lv2"
install_file 644 "$bin/Rotanova.clap" "$stage/clap"
install_file 755 "$bin/rotanova-webview" "$stage/clap"
install_file 755 "$bin/Rotanova" "$stage/bin"
install_file 755 "$bin/rotanova-render" "$stage/bin"
install_file 755 "$bin/rotanova-webview" "$stage/bin"
install -m 755 tools/packaging/install.sh "$stage/install.sh"
sed "s/@VERSION@/$version/g" tools/packaging/INSTALL >"$stage/INSTALL"
chmod 644 "$stage/INSTALL"
install -m 644 "$manual" "$stage/Rotanova-Manual.html"
tar -C "$work" --owner=0 --group=0 --numeric-owner --sort=name -czf "$out/$name.tar.gz" "$name"
echo "package.sh: wrote $out/$name.tar.gz"

# --- Debian package ------------------------------------------------------------------
# Staged where dpkg-shlibdeps expects a package's files: debian/<package>/ of a source tree.
root="$work/shlibs/debian/rotanova"
copy_bundle "$bin/Rotanova.vst3" "$root/usr/lib/vst3"
copy_bundle "$bin/Rotanova.lv2" "$root/usr/lib/lv2"
install_file 644 "$bin/Rotanova.clap" "$root/usr/lib/clap"
install_file 755 "$bin/rotanova-webview" "$root/usr/lib/clap"
install_file 755 "$bin/Rotanova" "$root/usr/bin"
install_file 755 "$bin/rotanova-render" "$root/usr/bin"
install_file 755 "$bin/rotanova-webview" "$root/usr/bin"
doc="$root/usr/share/doc/rotanova"
mkdir -p "$doc" "$root/usr/share/man/man1"
install -m 644 tools/packaging/debian/copyright "$doc/copyright"
install -m 644 "$manual" "$doc/manual.html"
gzip -9n <tools/packaging/debian/changelog >"$doc/changelog.gz" # a native package: changelog, not changelog.Debian
for page in tools/packaging/debian/*.1; do
    gzip -9n <"$page" >"$root/usr/share/man/man1/$(basename "$page").gz"
done
find "$root/usr/share" -type f -exec chmod 644 {} +
find "$root" -type d -exec chmod 755 {} +

# Run-time dependencies, as dpkg-shlibdeps computes them from every ELF file shipped (it
# knows the package's root by its DEBIAN folder).
mkdir -p "$root/DEBIAN"
printf 'Source: rotanova\n\nPackage: rotanova\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
mapfile -t elves < <(cd "$work/shlibs" && find debian/rotanova -type f \( -name '*.so' -o -name '*.clap' -o -perm -u+x \) | sort)
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/g" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$size/" \
    tools/packaging/debian/control >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums)
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
deb="$out/rotanova_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "package.sh: wrote $deb"

# --- Windows archive -----------------------------------------------------------------
if [ "$windows" = 1 ]; then
    zip_name="Rotanova-$version-Windows.zip"
    rm -f "$out/$zip_name"
    (cd "$windows_build/bin" && zip -qrX "$out/$zip_name" Rotanova.vst3)
    (cd "$work" && zip -qX "$out/$zip_name" Rotanova-Manual.html)
    echo "package.sh: wrote $out/$zip_name"
fi
