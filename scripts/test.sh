#!/usr/bin/env bash
# Runs every test: the native core under AddressSanitizer and UBSan, then the real
# module in the stand-in game under Wine and the Visual Studio build's code compiled by
# clang in MSVC mode, then a short fuzzing run of the scanner (about 30 s; clang and
# its libFuzzer runtime are installed when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
read -ra fuzz_packages <<<"$(fuzz_packages)"
ensure_packages g++ "${MODULE_PACKAGES[@]}" libgtest-dev xvfb xdotool x11-utils tmux e2fsprogs clang "${fuzz_packages[@]}"

jobs=$(nproc)

echo "== native core tests"
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build/native" -j"$jobs" >/dev/null
(cd "$root/build/native" && ctest --output-on-failure -j"$jobs")

echo "== end-to-end tests under Wine, and the code compiled as MSVC would"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/win32" -j"$jobs" >/dev/null
(cd "$root/build/win32" && ctest --output-on-failure -j4)

echo "== fuzzing the scanner against the plain walk"
bash "$root/scripts/fuzz.sh"
