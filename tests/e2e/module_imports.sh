#!/usr/bin/env bash
# Each build of the module needs only system DLLs (user32.dll for the console window's
# menu) and its own run-time: msvcrt.dll for the main build, the Universal CRT's
# api-ms-win-crt-* sets for the other, never both (a module that mixed them would have
# two sets of standard streams).
set -euo pipefail
build=$1
objdump=$(command -v i686-w64-mingw32-objdump || true)
[ -n "$objdump" ] || { echo "FAIL: i686-w64-mingw32-objdump is not installed"; exit 1; }

# objdump's words, as read below, are its untranslated ones.
imports() {
    LC_ALL=C "$objdump" -p "$build/$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort
}
check() {
    local module=$1 allowed=$2
    local list
    list=$(imports "$module")
    [ -n "$list" ] || { echo "FAIL: $module: no imports read"; exit 1; }
    local other
    other=$(grep -vxE "$allowed" <<<"$list" || true)
    [ -z "$other" ] || { echo "FAIL: $module imports $other"; exit 1; }
    echo "PASS: $module imports only:" $list
}
check DvarConsole.dll 'kernel32\.dll|user32\.dll|msvcrt\.dll'
check DvarConsole-ucrt.dll 'kernel32\.dll|user32\.dll|api-ms-win-crt-[a-z]+-l1-1-0\.dll'
grep -q 'api-ms-win-crt-stdio' <<<"$(imports DvarConsole-ucrt.dll)" ||
    { echo "FAIL: DvarConsole-ucrt.dll does not use the Universal CRT's stdio"; exit 1; }
