#!/usr/bin/env bash
# Times list replays with the real module in the windowed stand-in under Wine (on a
# virtual X display): lists of 1,000, 20,000 and 200,000 short lines, at 16 ms and at
# 50 ms frames, into a command buffer of 16 KiB. Prints, per case, the time from the
# game's first call to the last line run, and the list's pace against its chunk of
# 4,096 bytes a frame: the frames the game ran from the list's first line to its last,
# how many of them ran none of it, and the bytes the others ran (median, lowest;
# the last frame, the list's rest, left out); and checks that every line ran, in order,
# with no overflow. Not part of the tests; needs the mingw build (build/win32, or the
# build folder given) and takes about four minutes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build/win32}" && pwd)"
# The prefix and every file of the benchmark's own lie in a folder of the build's, gone
# at the end.
E2E_SUITE_DIR=$(mktemp -d "$build/list-pace.XXXXXX")
export E2E_SUITE_DIR
mkdir "$E2E_SUITE_DIR/run.bench"
source "$root/tests/e2e/lib.sh" "$build"
trap 'cleanup; rm -rf "$E2E_SUITE_DIR"' EXIT
source "$root/tests/e2e/list_pacing_lib.sh"

make_short_list CustomDvars1.txt 999
make_short_list CustomDvars2.txt 19999
make_short_list CustomDvars3.txt 199999

# pace FRAME_TIMES: "frames idle median lowest" of the list's frames, from the game's
# --frame-times (a gap and the bytes the frame before it ran, a line each).
pace() {
    local ran
    ran=$(awk 'NR > 1 { bytes[NR] = $2; if ($2 > 0) { if (!first) first = NR; last = NR } }
        END {
            idle = 0
            for (i = first; i < last; i++) if (bytes[i] > 0) print bytes[i]; else idle++
            print "frames", last - first + 1, idle
        }' "$1")
    local sorted
    sorted=$(grep -v '^frames' <<<"$ran" | sort -n)
    local count
    count=$(grep -c . <<<"$sorted" || true)
    [ "$count" -gt 0 ] || { echo "$(sed -n 's/^frames //p' <<<"$ran") 0 0"; return 0; }
    echo "$(sed -n 's/^frames //p' <<<"$ran") $(sed -n "$(((count + 1) / 2))p" <<<"$sorted") $(head -n 1 <<<"$sorted")"
}

printf '| List | Bytes | Frame | Time | Frames | Frames without list | Bytes a frame (median, lowest) | Bytes a second |\n'
printf '|---|---:|---:|---:|---:|---:|---:|---:|\n'
for number in 1 2 3; do
    case $number in
    1) what="1,000 lines" ;;
    2) what="20,000 lines" ;;
    3) what="200,000 lines" ;;
    esac
    bytes=$(wc -c <"CustomDvars$number.txt")
    for frame in 16 50; do
        rm -f frames.txt
        run_windowed_list "$frame" 0 "$number" --frame-times frames.txt
        cmp -s ran.txt "CustomDvars$number.txt" || fail "$what at $frame ms: not every line ran in order"
        read -r frames idle median lowest < <(pace frames.txt)
        printf '| %s | %d | %d ms | %d ms | %d | %d | %d, %d | %d |\n' "$what" "$bytes" "$frame" \
            "$REPLAY_MS" "$frames" "$idle" "$median" "$lowest" \
            $((bytes * 1000 / (REPLAY_MS > 0 ? REPLAY_MS : 1)))
    done
done
