#!/usr/bin/env bash
# Builds and runs the scan benchmark natively for x86-64 and for 32-bit x86 (-m32),
# both Release at -O2 like the module, without sanitizers. Prints, per size (64 MiB,
# 4 MiB), fill and case, GB/s (10^9 bytes a second) of ScanForSignature, memchr and the
# limit (the best plain read loop of 1, 2, 4 or 6 streams of vector loads) over the
# same memory, measured in turns in one run, and the ratios; medians of three runs.
# Not part of the tests. The 32-bit build needs g++-multilib and the i386 Google
# Benchmark, which are installed when missing (through sudo for a normal user). Both builds link the core from
# the same sources as the tests. With --build-only it builds both, and the Wine
# benchmarks' fixture in build/win32 where mingw-w64 is installed, and runs nothing (CI
# does that, so that the benchmarks keep building).
set -euo pipefail
build_only=""
case "${1:-}" in
--build-only) build_only=1 ;;
"") ;;
*) echo "usage: bench.sh [--build-only]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/setup.sh"
ensure_packages "libbenchmark-dev:$(dpkg --print-architecture)" g++-multilib libbenchmark-dev:i386

release=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    -DDVARCONSOLE_SANITIZE=OFF -DDVARCONSOLE_BENCH=ON)
cmake -S "$root" -B "$root/build/bench" "${release[@]}" >/dev/null
cmake --build "$root/build/bench" --target scan_benchmark -j"$(nproc)" >/dev/null
cmake -S "$root" -B "$root/build/bench32" "-DCMAKE_CXX_FLAGS=-m32 -msse2" -DDVARCONSOLE_TESTS=OFF \
    "${release[@]}" >/dev/null
cmake --build "$root/build/bench32" --target scan_benchmark -j"$(nproc)" >/dev/null
# The Wine benchmarks' watch of the console (scripts/game_cost_bench.sh), with the mingw
# build they run.
watch_built="no mingw-w64 here"
if command -v i686-w64-mingw32-g++ >/dev/null; then
    cmake -S "$root" -B "$root/build/win32" "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/win32" --target ConsoleReadyWatch -j"$(nproc)" >/dev/null
    watch_built="built"
fi
if [ -n "$build_only" ]; then
    echo "bench.sh: the scan benchmark builds for x86-64 and 32-bit x86; the console's watch: $watch_built"
    exit 0
fi

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
run() {
    echo
    echo "== $1"
    "$2" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_counters_tabular=true 2>/dev/null |
        grep -E '^Scan path|^Benchmark|_median' | sed 's|/iterations:8/manual_time||'
}
run "x86-64" "$root/build/bench/bench/scan_benchmark"
run "32-bit x86 (-m32 -msse2)" "$root/build/bench32/bench/scan_benchmark"
