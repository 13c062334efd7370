#!/bin/sh
# Installs Rotanova from this folder, for you alone (the default) or for every user of the
# machine (--system, as root), and removes it again (--uninstall).
#   ./install.sh                     ~/.vst3  ~/.lv2  ~/.clap  ~/.local/bin
#   sudo ./install.sh --system       /usr/local/lib/vst3  /usr/local/lib/lv2
#                                    /usr/local/lib/clap  /usr/local/bin
#   ./install.sh --uninstall         removes what the same kind of install put there
# DESTDIR, when set, is put in front of every folder (to stage an install).
set -eu
here=$(cd "$(dirname "$0")" && pwd)

system=0
uninstall=0
for argument in "$@"; do
    case $argument in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $argument (try --help)" >&2; exit 2 ;;
    esac
done

destdir=${DESTDIR:-}
if [ "$system" = 1 ]; then
    vst3="$destdir/usr/local/lib/vst3"
    lv2="$destdir/usr/local/lib/lv2"
    clap="$destdir/usr/local/lib/clap"
    bin="$destdir/usr/local/bin"
else
    [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
    vst3="$destdir$HOME/.vst3"
    lv2="$destdir$HOME/.lv2"
    clap="$destdir$HOME/.clap"
    bin="$destdir$HOME/.local/bin"
fi

installed="$vst3/Rotanova.vst3 $lv2/Rotanova.lv2 $clap/Rotanova.clap $clap/rotanova-webview $bin/Rotanova $bin/rotanova-render $bin/rotanova-webview"

if [ "$uninstall" = 1 ]; then
    for path in $installed; do
        if [ -e "$path" ]; then
            rm -rf "$path"
            echo "removed $path"
        fi
    done
    exit 0
fi

copy_folder() { # source destination-folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
}

copy_folder "$here/vst3/Rotanova.vst3" "$vst3"
copy_folder "$here/lv2/Rotanova.lv2" "$lv2"
mkdir -p "$clap" "$bin"
# The editor's helper, rotanova-webview, stands beside every module that opens the editor.
cp "$here/clap/Rotanova.clap" "$here/clap/rotanova-webview" "$clap/"
cp "$here/bin/Rotanova" "$here/bin/rotanova-render" "$here/bin/rotanova-webview" "$bin/"
for path in $installed; do
    echo "installed $path"
done
if [ "$system" = 0 ]; then
    case ":${PATH:-}:" in
        *":$HOME/.local/bin:"*) ;;
        *) echo "note: $HOME/.local/bin is not on your PATH; the standalone is $bin/Rotanova" ;;
    esac
fi
