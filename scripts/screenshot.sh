#!/usr/bin/env bash
# Remakes docs/console-window.png, the README's picture of the console window: the
# window test runs the stand-in game under a virtual display, types a line, and takes
# the picture once the module has acknowledged it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
ensure_packages "${MODULE_PACKAGES[@]}" xvfb xdotool imagemagick

build="$root/build/win32"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target DvarConsole standin-game-gui >/dev/null
mkdir -p "$root/docs"
DVARCONSOLE_SCREENSHOT="$root/docs/console-window.png" \
    bash "$root/tests/e2e/console_window.sh" "$build"
echo "screenshot.sh: docs/console-window.png remade"
