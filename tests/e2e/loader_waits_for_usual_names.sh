#!/usr/bin/env bash
# The loader given no arguments, as a double-click starts it: it says it waits for the
# game's usual names and takes whichever starts first. A single-player game that ends
# before its window opens is passed over, with a line saying so; the multiplayer one
# started after it gets the module once its stub is done, and typed lines reach it.
# With both running at once it does not guess.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
cp "$GUI_GAME_EXE" "$GAME_DIR/iw5sp.exe"
cp "$GUI_GAME_EXE" "$GAME_DIR/iw5mp.exe"
waiting="waiting for iw5sp.exe or iw5mp.exe to start; start the game now (Ctrl+C stops the waiting)"

# wait_for_loader_line REGEX: up to 60 s for a whole line of the loader's output.
wait_for_loader_line() {
    for _ in $(seq 600); do
        grep -qx "$1" loader.out 2>/dev/null && return 0
        kill -0 "$loader_job" 2>/dev/null || break
        sleep 0.1
    done
    grep -qx "$1" loader.out 2>/dev/null ||
        fail "the loader did not say \"$1\": $(cat loader.out loader.err)"
}

rc=0
run_loader &
loader_job=$!
wait_for_loader_line "$waiting"
wine "$GAME_DIR/iw5sp.exe" --log first.log --scrambled-entry 30000 >/dev/null 2>&1 </dev/null &
first_game=$!
# Its stub runs for 30 s: its id comes from the loader's line, not from its log.
wait_for_loader_line "iw5sp.exe (pid [0-9]*) started; the module goes in once its window is open (at most 60 s)"
first=$(sed -n 's/^iw5sp.exe (pid \([0-9]*\)) started; .*/\1/p' loader.out)
kill -KILL "$first_game"
wait "$first_game" 2>/dev/null || true
wait_for_loader_line "iw5sp.exe (pid $first) ended (exit code [0-9A-Fx]*) before it opened a window; waiting for the game to start again"
sleep 1
kill -0 "$loader_job" 2>/dev/null || fail "the loader did not wait on: $(cat loader.out loader.err)"
wine "$GAME_DIR/iw5mp.exe" --log game.log --exit-after-ms 150000 --scrambled-entry 2500 \
    >out.txt 2>/dev/null </dev/null &
GAME_PID=$!
wait "$loader_job" || rc=$?
[ "$rc" == 0 ] || fail "the loader failed with exit code $rc: $(cat loader.out loader.err)"
second=$(game_windows_pid)
expected="$waiting
iw5sp.exe (pid $first) started; the module goes in once its window is open (at most 60 s)
iw5sp.exe (pid $first) ended (exit code EXITCODE) before it opened a window; waiting for the game to start again
iw5mp.exe (pid $second) started; the module goes in once its window is open (at most 60 s)
DvarConsole.dll loaded into iw5mp.exe (pid $second) in MS ms"
[ "$(sed -e 's/(exit code [0-9A-Fx]*)/(exit code EXITCODE)/' -e 's/ in [0-9]* ms$/ in MS ms/' loader.out)" == "$expected" ] ||
    fail "the loader said:"$'\n'"$(cat loader.out)"$'\n'"not:"$'\n'"$expected"
[ "$(without_wine_lines loader.err)" == "" ] || fail "the loader's errors: $(cat loader.err)"
find_console_window
type_numbered_lines 3
expect_numbered_lines 3
pass "no arguments: passed over iw5sp.exe that ended, loaded iw5mp.exe once up"

quit_game

# Both usual names run: the one to load is the player's choice, by --pid.
# start_usual_game NAME LOG: the game under that name, without the module; its id.
start_usual_game() {
    wine "$GAME_DIR/$1" --log "$2" --exit-after-ms 150000 >/dev/null 2>&1 </dev/null &
    wait_for_game_log 'ready pid=[0-9]*' "$2"
}
start_usual_game iw5mp.exe mp.log
start_usual_game iw5sp.exe sp.log
rc=0
run_loader || rc=$?
[ "$rc" == 3 ] || fail "with both running: exit code $rc, not 3: $(cat loader.out loader.err)"
expected="error: iw5sp.exe (pid $(game_windows_pid sp.log)) and iw5mp.exe (pid $(game_windows_pid mp.log)) both run; choose one with --pid"
[ "$(without_wine_lines loader.err)" == "$expected" ] ||
    fail "with both running the loader said:"$'\n'"$(cat loader.err)"$'\n'"not: $expected"
[ "$(console_window_count)" == 0 ] || fail "a console window opened"
pass "no arguments: with iw5sp.exe and iw5mp.exe both running, no guess"
