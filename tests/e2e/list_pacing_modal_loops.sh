#!/usr/bin/env bash
# Lists of 20,001 lines into the strict windowed stand-in while its main thread is in a
# modal loop of its own for three seconds, in the middle of the list: a message box
# owned by the game's window, and the window's move loop (a held title bar). The loop
# answers every message sent to the thread, but the game runs no frames: the replay
# sends nothing meanwhile and goes on when the loop ends, so every line runs, in order,
# once, and the 16 KiB buffer never overflows. Then a helper thread that loses its
# window in the middle of a list and runs on without one: it is no longer asked, so
# the list takes no longer than in the same game without the helper, and no notice is
# given.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/list_pacing_lib.sh"

make_short_list CustomDvars1.txt 20000 10000 "messagebox 3000"
make_short_list CustomDvars2.txt 20000 10000 "modal 3000"
make_short_list CustomDvars3.txt 20000

expect_whole_list() {
    cmp -s ran.txt "CustomDvars$1.txt" || fail "$2: the game ran $(wc -c <ran.txt) bytes" \
        "of the list's $(wc -c <"CustomDvars$1.txt"), or not in order: $(cmp ran.txt "CustomDvars$1.txt")"
    grep -qxF "Finished Loading CustomDvars$1.txt!" screen.txt ||
        fail "$2: the console did not report the list done"
}

# frame ms, list number, what the game logs when its loop ends, what
cases="16 1 message_box_closed a message box of 3 s at 16 ms frames
50 1 message_box_closed a message box of 3 s at 50 ms frames
16 2 move_loop_ended a move loop of 3 s at 16 ms frames
50 2 move_loop_ended a move loop of 3 s at 50 ms frames"
while read -r frame number ended what; do
    run_windowed_list "$frame" 0 "$number"
    expect_whole_list "$number" "$what"
    grep -q "^${ended//_/ } ms=[3-9][0-9][0-9][0-9]$" game.log ||
        fail "$what: the game's loop did not last 3 s: $(grep -E '^(message box|move loop)' game.log | tr '\n' ' ')"
    grep -q "^slow frame ms=[3-9][0-9][0-9][0-9] " game.log || fail "$what: the loop did not hold the frames"
    pass "$what: the whole list ran in order in $REPLAY_MS ms, no overflow"
done <<<"$cases"

# The helper's window goes 300 ms into the list, while its thread runs on pumping
# nothing. The same list without a helper sets the time it may take: a frame or two of
# waits more, and half again for the timing of a shared machine, which the wait for a
# window that never comes back (up to 30 s a frame) is far beyond. The figures
# themselves are the pace benchmark's.
for frame in 16 50; do
    run_windowed_list "$frame" 0 3
    expect_whole_list 3 "20,000 lines at $frame ms frames"
    alone=$REPLAY_MS
    run_windowed_list "$frame" 0 3 --helper-window-ends 300
    what="a helper window destroyed mid-list at $frame ms frames"
    expect_whole_list 3 "$what"
    grep -qx 'helper window destroyed' game.log || fail "$what: the helper kept its window"
    grep -qF 'The game is loading or not answering' screen.txt && fail "$what: the console gave the notice"
    [ "$REPLAY_MS" -le $((alone + alone / 2 + 2 * frame)) ] ||
        fail "$what: the list took $REPLAY_MS ms, against $alone ms without the helper"
    pass "$what: the list took $REPLAY_MS ms ($alone ms without it), no notice"
done
