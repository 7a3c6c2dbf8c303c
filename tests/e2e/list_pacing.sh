#!/usr/bin/env bash
# Long lists into a game as strict as a real engine: its command entry only appends to a
# command buffer of 16 KiB, run once a frame, and drops what does not fit. A list of
# 20,000 short lines and one of 10 MB, at 16 ms and 50 ms frames and across a map load
# of three seconds with no frames, in the windowed game, and once in the console game
# with standard input from a pipe (no window: a pace by time). Every line runs, in
# order, once, and the buffer never overflows.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/list_pacing_lib.sh"

make_short_list CustomDvars1.txt 20000
make_short_list CustomDvars2.txt 20000 10000
make_long_list CustomDvars3.txt $((10 * 1024 * 1024)) 26000

# The ran texts, concatenated, are the list itself: every piece, in order, once.
expect_whole_list() {
    cmp -s ran.txt "CustomDvars$1.txt" || fail "$2: the game ran $(wc -c <ran.txt) bytes" \
        "of the list's $(wc -c <"CustomDvars$1.txt"), or not in order: $(cmp ran.txt "CustomDvars$1.txt")"
}

# frame ms, map load ms, list number, what
cases="16 0 1 20,000 lines at 16 ms frames
50 3000 2 20,000 lines at 50 ms frames across a map load
16 3000 3 10 MB at 16 ms frames across a map load"
while read -r frame stall number what; do
    run_windowed_list "$frame" "$stall" "$number"
    expect_whole_list "$number" "$what"
    grep -qxF "Finished Loading CustomDvars$number.txt!" screen.txt ||
        fail "$what: the console did not report the list done"
    if [ "$stall" != 0 ]; then
        grep -qx 'map loaded' game.log || fail "$what: no map load"
        grep -q "^slow frame ms=[3-9][0-9][0-9][0-9] " game.log ||
            fail "$what: the map load did not hold the frames"
    fi
    pass "$what: the whole list ran in order in $REPLAY_MS ms, no overflow"
done <<<"$cases"

# No window to ask: the console game, its input a pipe. The pace is by time, a chunk
# of 4 KiB per 50 ms, so a 16 KiB buffer holds what 200 ms bring. A game held up longer
# than that between two frames gets more than its buffer, and a pace by time cannot see
# that. The machine can hold the stand-in up so (no frame for 580 ms once, while other
# tests ran), so a run whose game went that long without a frame is tried once more.
for attempt in 1 2; do
    run_game '!load1\n' --command-buffer 16384 --frame-ms 16 --ran-to ran.txt --exit-after-ms 120000 ||
        fail "the console game did not end by the list's quit"
    grep -q '^overflow ' game.log || break
    gap=$(longest_frame_gap)
    [ "$attempt" == 1 ] && [ "${gap:-0}" -gt 200 ] ||
        fail "the console game's command buffer overflowed (its longest frame gap: ${gap:-?} ms)"
    echo "the console game ran no frame for $gap ms and its buffer overflowed: once more"
done
expect_whole_list 1 "20,000 lines into the console game"
pass "20,000 lines into the console game (no window) ran in order, no overflow"
