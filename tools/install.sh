#!/usr/bin/env bash
# Installs the built plug-ins into the user's plug-in folders and the programs (the
# standalone, rotanova-render and the editor's web-view helper) into ~/.local/bin.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/bin"
[ -d "$bin/Rotanova.vst3" ] || { echo "install: build first (tools/build.sh)" >&2; exit 1; }

copy_bundle() { # source destination-folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
}

copy_bundle "$bin/Rotanova.vst3" "$HOME/.vst3"
copy_bundle "$bin/Rotanova.lv2" "$HOME/.lv2"
mkdir -p "$HOME/.clap" "$HOME/.local/bin"
install -m 755 "$bin/Rotanova.clap" "$HOME/.clap/Rotanova.clap"
install -m 755 "$bin/Rotanova" "$bin/rotanova-render" "$HOME/.local/bin/"
# The editor's web-view helper stands beside every module that loads it.
if [ -x "$bin/rotanova-webview" ]; then
    install -m 755 "$bin/rotanova-webview" "$HOME/.clap/"
    install -m 755 "$bin/rotanova-webview" "$HOME/.local/bin/"
fi

echo "Installed: ~/.vst3/Rotanova.vst3 ~/.lv2/Rotanova.lv2 ~/.clap/Rotanova.clap ~/.local/bin/Rotanova ~/.local/bin/rotanova-render"
