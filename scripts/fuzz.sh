#!/usr/bin/env bash
# Fuzzes the signature scanner against a plain walk: builds fuzz/ScanFuzzer.cpp with
# clang++ (libFuzzer, ASan, UBSan) into build/fuzz and runs it for FUZZ_SECONDS (30);
# each input is scanned on every path the machine runs (one by one, SSE2, AVX2).
# Exits non-zero on any finding; the input that caused it is left in build/fuzz.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/fuzz"
seconds="${FUZZ_SECONDS:-30}"
mkdir -p "$out/corpus"

find_clang() {
    command -v clang++ >/dev/null 2>&1 && echo clang++
}

# True if the compiler can link a fuzz target with both sanitizers.
can_link_fuzzer() {
    local probe="$out/probe.cpp"
    printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
        'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
        >"$probe"
    "$1" -fsanitize=fuzzer,address,undefined "$probe" -o "$out/probe" >/dev/null 2>&1
}

# The same quiet, announced install as the other scripts (scripts/setup.sh).
apt_install() {
    source "$root/scripts/setup.sh"
    ensure_packages "$@"
}

cxx="$(find_clang || true)"
if [ -z "$cxx" ]; then
    apt_install clang
    cxx="$(find_clang)"
fi
if ! can_link_fuzzer "$cxx"; then
    major="$("$cxx" -dumpversion | cut -d. -f1)"
    apt_install "libclang-rt-$major-dev"
    can_link_fuzzer "$cxx" || { echo "fuzz.sh: $cxx cannot link a fuzz target" >&2; exit 2; }
fi

flags=(-std=c++17 -O1 -g "-fsanitize=fuzzer,address,undefined" -fno-sanitize-recover=all
       -fno-omit-frame-pointer -Wall -Wextra -Werror -I"$root/src")
sources=("$root/fuzz/ScanFuzzer.cpp" "$root/src/host/SignatureScanner.cpp"
         "$root/src/host/SignatureProbes.cpp" "$root/src/host/SignatureWalk.cpp"
         "$root/src/host/MemoryRegionsNative.cpp" "$root/src/host/ReadFaultGuardNative.cpp")
"$cxx" "${flags[@]}" "${sources[@]}" -o "$out/scan_fuzzer"

echo "fuzz.sh: fuzzing for ${seconds}s ($out/fuzz.log)"
status=0
"$out/scan_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/" "$out/corpus" </dev/null >"$out/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$out/fuzz.log" >&2
    echo "fuzz.sh: finding (exit $status); inputs in $out/" >&2
    exit 1
fi
grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$out/fuzz.log" || true

echo "fuzz.sh: no findings"
