#!/bin/sh
# Runs one Windows program of the cross build under Wine, quietly and in a Wine prefix
# of the build's own (never the user's), so tests start from a known machine.
#   ROTANOVA_WINEPREFIX  the prefix to use (default: wine-prefix/ in the current folder)
#   ROTANOVA_WINEPREFIX_FRESH  1: the prefix is made anew (an earlier one removed
#                        first): nothing an earlier run wrote into its registry is left
set -e
if [ -x /usr/lib/wine/wine64 ]; then
    wine_program=/usr/lib/wine/wine64
else
    wine_program=$(command -v wine64 || command -v wine)
fi
WINEPREFIX=${ROTANOVA_WINEPREFIX:-$PWD/wine-prefix}
WINEDEBUG=${WINEDEBUG:--all}
# No windows, no prompts: Wine must not offer to install Mono or Gecko.
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
if [ "${ROTANOVA_WINEPREFIX_FRESH:-0}" = 1 ] && [ -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
exec "$wine_program" "$@"
