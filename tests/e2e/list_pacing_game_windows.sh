#!/usr/bin/env bash
# Lists of 20,001 lines into the strict windowed stand-in while its windows do what a
# player's game does: a second visible window in the game's process, on a thread of its
# own that answers at once (an overlay, a tool injected beside the module, a helper
# window of the game's), and a video restart in the middle of the list, which destroys
# the game's window, runs no frames for two seconds and makes a new one. The replay
# keeps the pace of the game's frames through both: every line runs, in order, once,
# the 16 KiB buffer never overflows, and the console reports the list done.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/list_pacing_lib.sh"

make_short_list CustomDvars1.txt 20000
make_short_list CustomDvars2.txt 20000 10000
make_short_list CustomDvars4.txt 20000 10000 vid_restart

# frame ms, map load ms, list number, the stand-in's switches (comma-separated), what
cases="50 0 1 --helper-window a helper window at 50 ms frames
200 0 1 --helper-window a helper window at 200 ms frames
16 3000 2 --helper-window a helper window across a map load of 3 s at 16 ms frames
16 0 4 --restart-ms,2000 a video restart of 2 s at 16 ms frames
50 0 4 --restart-ms,2000,--helper-window a video restart of 2 s with a helper window at 50 ms frames"
while read -r frame stall number switches what; do
    # shellcheck disable=SC2086 # the switches are words
    run_windowed_list "$frame" "$stall" "$number" ${switches//,/ }
    cmp -s ran.txt "CustomDvars$number.txt" || fail "$what: the game ran $(wc -c <ran.txt) bytes" \
        "of the list's $(wc -c <"CustomDvars$number.txt"), or not in order: $(cmp ran.txt "CustomDvars$number.txt")"
    grep -qxF "Finished Loading CustomDvars$number.txt!" screen.txt ||
        fail "$what: the console did not report the list done"
    if [ "$stall" != 0 ]; then
        grep -q "^slow frame ms=[3-9][0-9][0-9][0-9] " game.log || fail "$what: the map load did not hold the frames"
    fi
    if [ "$number" == 4 ]; then
        grep -qx 'video restarted' game.log || fail "$what: no video restart"
        grep -q "^slow frame ms=[2-9][0-9][0-9][0-9] " game.log || fail "$what: the restart did not hold the frames"
    fi
    pass "$what: the whole list ran in order in $REPLAY_MS ms, no overflow"
done <<<"$cases"
