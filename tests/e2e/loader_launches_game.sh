#!/usr/bin/env bash
# The loader starts the windowed game itself, in the game's folder and with the
# arguments given, and loads the module once the game is up: this game's start-up stub
# keeps its command entry's code scrambled for its first 2.5 s, as store DRM does, so
# a module loaded before its window opens would find no entry. The console window
# opens, twenty typed lines reach the frame loop in order, and the game ends by "quit"
# as usual, in a window of its own rather than the loader's terminal. The DLL is named
# with --dll, as a player would whose loader sits elsewhere.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb

mkdir -p elsewhere
rc=0
(cd elsewhere && run_loader --dll "$(windows_path "$MODULE")" \
    --launch "$(windows_path "$WINDOWED_GAME")" --log game.log --exit-after-ms 150000 --scrambled-entry 2500) || rc=$?
mv elsewhere/loader.out elsewhere/loader.err .
[ "$rc" == 0 ] || fail "the loader failed with exit code $rc: $(cat loader.err)"
wait_for_game_log 'ready pid=[0-9]*'
pid=$(game_windows_pid)
grep -qx "${MODULE##*/} loaded into standin-game-gui.exe (pid $pid) in [0-9]* ms" loader.out ||
    fail "the loader did not report the load: $(cat loader.out loader.err)"
# Wine's own lines about the new prefix aside, the loader's terminal has only its line.
without_wine_lines loader.err && fail "unexpected error output from the loader or the game"
grep -vx "${MODULE##*/} loaded.*" loader.out &&
    fail "the game's output reached the loader's terminal"
pass "started in its own folder and loaded"

find_console_window
type_numbered_lines 20
expect_numbered_lines 20
[ -f CustomDvars10.txt ] || fail "the list files are not in the game's folder"
pass "20 typed lines reached the frame loop in order"

type_line quit
wait_for_game_log 'exit quit cpu_ms=[0-9]*'
pass "quit"
report_attach_time "--launch"
