#!/usr/bin/env bash
# Times list replays with the real module in the windowed stand-in under Wine (on a
# virtual X display): a 1,000-line list, a 20,000-line list and a 10 MB list, at 16 ms
# and at 50 ms frames, into a command buffer of 16 KiB. Prints, per case, the time
# from the game's first call to the last line run, and checks that every line ran, in
# order, with no overflow. Not part of the tests; needs the mingw build
# (build/win32, or the build folder given) and takes about four minutes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
source "$root/tests/e2e/lib.sh" "$build"
source "$root/tests/e2e/list_pacing_lib.sh"

make_short_list CustomDvars1.txt 999
make_short_list CustomDvars2.txt 19999
make_long_list CustomDvars3.txt $((10 * 1024 * 1024))

printf '| List | Bytes | Frame | Time | Frames of the game | Bytes a second |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
for number in 1 2 3; do
    case $number in
    1) what="1,000 lines" ;;
    2) what="20,000 lines" ;;
    3) what="10 MB (200-byte lines)" ;;
    esac
    bytes=$(wc -c <"CustomDvars$number.txt")
    for frame in 16 50; do
        run_windowed_list "$frame" 0 "$number"
        cmp -s ran.txt "CustomDvars$number.txt" || fail "$what at $frame ms: not every line ran in order"
        printf '| %s | %d | %d ms | %d ms | %d | %d |\n' "$what" "$bytes" "$frame" "$REPLAY_MS" \
            $((REPLAY_MS / frame)) $((bytes * 1000 / (REPLAY_MS > 0 ? REPLAY_MS : 1)))
    done
done
