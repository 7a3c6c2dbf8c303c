#!/usr/bin/env bash
# The loader run a second time into a game that has the module: it says so, exits with
# its own code and loads no second copy; the game keeps one console and one reader, so
# twenty typed lines give twenty calls, in order, each acknowledged once.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
start_windowed_game game.log out.txt --exit-after-ms 150000 --dump-console screen.txt

rc=0
run_loader --pid "$GAME_WINPID" || rc=$?
[ "$rc" == 0 ] || fail "the first load failed with exit code $rc: $(cat loader.err)"
cp loader.out first-load.out
find_console_window

already="error: the module is already loaded in standin-game-gui.exe (pid $GAME_WINPID); no second copy loaded"
for how in "--pid $GAME_WINPID" "--name standin-game-gui.exe"; do
    rc=0
    # shellcheck disable=SC2086
    run_loader $how || rc=$?
    [ "$rc" == 9 ] || fail "a second load ($how) gave exit code $rc: $(cat loader.out loader.err)"
    [ "$(without_wine_lines loader.err)" == "$already" ] ||
        fail "a second load ($how) was not reported: $(cat loader.err)"
    [ ! -s loader.out ] || fail "a second load ($how) reported success: $(cat loader.out)"
done
sleep 1
[ "$(console_window_count)" == 1 ] || fail "$(console_window_count) console windows after the second load"
pass "second load refused and reported, one console window"

type_numbered_lines 20
expect_numbered_lines 20
pass "one reader: 20 typed lines, 20 calls in order"

quit_game
[ "$(grep -cxF "Corvel's External Console For MW3" screen.txt)" == 1 ] ||
    fail "the banner shows more than once: more than one worker"
[ "$(grep -cxF 'Command processed sucefully!' screen.txt)" == 21 ] ||
    fail "expected 21 acknowledgements (20 lines and quit) in the window"
pass "one worker's output"
cp first-load.out loader.out
report_attach_time "--pid, then again"
