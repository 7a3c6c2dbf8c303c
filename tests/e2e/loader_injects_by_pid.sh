#!/usr/bin/env bash
# A player's session: the windowed game runs without the module, the loader puts it in
# by process id. The console window opens with the banner, twenty typed lines reach the
# game's frame loop in order and are applied, and the console's own editing keys
# (Left, End, Up, BackSpace) shape the line the game gets.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
start_windowed_game game.log out.txt --exit-after-ms 150000 --dump-console screen.txt

rc=0
run_loader --pid "$GAME_WINPID" || rc=$?
[ "$rc" == 0 ] || fail "the loader failed with exit code $rc: $(cat loader.err)"
grep -qx "DvarConsole.dll loaded into standin-game-gui.exe (pid $GAME_WINPID) in [0-9]* ms" \
    loader.out || fail "the loader did not report the load: $(cat loader.out loader.err)"
pass "loaded by process id"
find_console_window
pass "console window opened"

type_numbered_lines 20
expect_numbered_lines 20
[ "$(sed -n 's/^\[game\] g_speed changed to //p' out.txt)" == "$(seq 20)" ] ||
    fail "the game did not apply the 20 lines in order"
pass "20 typed lines reached the frame loop in order"

type_text 'g_gravity 40'
press Left Left
type_text 5
press End
type_text 0
press Return
press Up Return
press Up BackSpace BackSpace BackSpace BackSpace
type_line 1
wait_for_game_log "ran 0 $(hex 'g_gravity 1') lock=[0-9]*"
[ "$(received_calls | tail -n 3)" == "scanned 0 $(hex 'g_gravity 5400')
scanned 0 $(hex 'g_gravity 5400')
scanned 0 $(hex 'g_gravity 1')" ] || fail "edited lines differ:"$'\n'"$(received_calls | tail -n 3)"
[ "$(grep -c '^\[game\] g_gravity changed to 5400$' out.txt)" == 2 ] ||
    fail "the game did not apply the edited line twice"
pass "Left and End edit the line, Up recalls it"

quit_game
[ "$(head -n 11 screen.txt)" == "$BANNER" ] ||
    fail "the window does not start with the banner:"$'\n'"$(cat screen.txt)"
[ "$(grep -cxF 'Command processed sucefully!' screen.txt)" == 24 ] ||
    fail "expected 24 acknowledgements in the window"
pass "window text"
report_attach_time "--pid"
