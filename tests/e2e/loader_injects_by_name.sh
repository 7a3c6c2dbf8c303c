#!/usr/bin/env bash
# The loader finds the running windowed game by its executable's name and puts the
# module in: the console window opens and twenty typed lines reach the frame loop in
# order, none lost.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
start_windowed_game game.log out.txt --exit-after-ms 150000

rc=0
run_loader --name STANDIN-GAME-GUI.EXE "$(windows_path "$MODULE")" || rc=$?
[ "$rc" == 0 ] || fail "the loader failed with exit code $rc: $(cat loader.err)"
grep -qx "${MODULE##*/} loaded into standin-game-gui.exe (pid $GAME_WINPID) in [0-9]* ms" \
    loader.out || fail "the loader did not report the load: $(cat loader.out loader.err)"
pass "loaded by name (any case), with the DLL given"

find_console_window
type_numbered_lines 20
expect_numbered_lines 20
[ "$(sed -n 's/^\[game\] g_speed changed to //p' out.txt)" == "$(seq 20)" ] ||
    fail "the game did not apply the 20 lines in order"
pass "20 typed lines reached the frame loop in order"
quit_game
report_attach_time "--name"
