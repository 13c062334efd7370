#!/usr/bin/env bash
# Installs everything a build and the tests need on a fresh Debian machine:
# the apt packages of .ci/apt-packages.txt, a decimal-comma locale for the locale
# tests, and the page's npm packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

export DEBIAN_FRONTEND=noninteractive
packages=$(grep -v -E '^\s*(#|$)' .ci/apt-packages.txt | sort -u | tr '\n' ' ')
as_root apt-get update -q
# shellcheck disable=SC2086
# With their recommended packages (Wine's loader, Chromium's fonts), as the tests were run.
as_root apt-get install -y -q $packages locales

# The document reader and writer are tested under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
fi

if [ -f page/package-lock.json ]; then
    (cd page && npm ci --no-audit --no-fund)
fi
