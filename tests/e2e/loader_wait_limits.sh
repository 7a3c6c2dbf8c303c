#!/usr/bin/env bash
# The ends of the loader's waits other than a load: a started game that opens no window
# within --timeout, one that ends before its window opens, and Ctrl+C pressed in the
# loader's terminal while it waits for a game to start or to open its window. Each is
# one line and the loader's own exit code, and a game the loader started runs on
# without the module. Last, --wait passes over a game that ends before it is up (one
# that hands itself over to its launcher) and loads the one that comes after.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
game=$(windows_path "$WINDOWED_GAME")
use_tmux

# expect_outcome CODE LINE_PATTERN: the loader's exit code and its one line.
expect_outcome() {
    [ "$rc" == "$1" ] || fail "exit code $rc, not $1: $(cat loader.out loader.err)"
    [ "$(without_wine_lines loader.err | wc -l)" == 1 ] && without_wine_lines loader.err | grep -qx "$2" ||
        fail "the loader said:"$'\n'"$(cat loader.err)"$'\n'"not a line like: $2"
    [ ! -s loader.out ] || fail "the loader claimed a load: $(cat loader.out)"
}

# The game the loader started runs on to its own end, and no console window opened.
expect_ran_on_without_module() {
    wait_for_game_log 'exit timeout cpu_ms=[0-9]*'
    [ "$(console_window_count)" == 0 ] || fail "a console window opened"
}

rc=0
run_loader --timeout 2 --launch "$game" --log game.log --scrambled-entry 5000 \
    --exit-after-ms 1000 || rc=$?
expect_outcome 13 "error: standin-game-gui.exe (pid [0-9]*) opened no window within 2 s; it runs without the module"
expect_ran_on_without_module
pass "--launch: no window within --timeout"

rm -f game.log
rc=0
run_loader --launch "$game" --log game.log --no-such-switch || rc=$?
expect_outcome 12 "error: standin-game-gui.exe (pid [0-9]*) ended (exit code 2) before it opened a window; nothing was loaded"
pass "--launch: a game that ends before its window opens"

# The command lines of the prefix's processes, one a line.
prefix_command_lines() {
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null && echo
    done
    return 0
}

# ctrl_c_while_waiting ARGS...: the loader in a terminal (a tmux pane), waiting; Ctrl+C
# is typed there once it runs.
ctrl_c_while_waiting() {
    rm -f loader.rc
    local command
    command=$(printf ' %q' wine "$LOADER_EXE" "$@")
    tmux -S "$TMUX_SOCKET" new-session -d -s loader -x 200 -y 10 \
        "cd '$GAME_DIR' &&$command >loader.out 2>loader.err; echo \$? >loader.rc"
    for _ in $(seq 300); do
        prefix_command_lines | grep -qF "DvarConsoleLoader.exe $1 $2" && break
        sleep 0.1
    done
    sleep 2
    [ ! -f loader.rc ] || fail "the loader did not wait: $(cat loader.out loader.err)"
    tmux -S "$TMUX_SOCKET" send-keys -t loader C-c
    for _ in $(seq 100); do
        [ -f loader.rc ] && break
        sleep 0.1
    done
    [ -f loader.rc ] || fail "Ctrl+C did not end the waiting"
    rc=$(cat loader.rc)
}

name="not-started-$$.exe"
ctrl_c_while_waiting --wait "$name"
expect_outcome 14 "stopped by Ctrl+C while waiting for $name to start; nothing was loaded"
pass "--wait: Ctrl+C while no game of that name runs"

rm -f game.log
ctrl_c_while_waiting --launch "$game" --log game.log --scrambled-entry 6000 --exit-after-ms 1000
expect_outcome 14 "stopped by Ctrl+C while waiting for standin-game-gui.exe (pid [0-9]*) to open its window; it runs without the module"
expect_ran_on_without_module
pass "--launch: Ctrl+C while the game is not up yet"

rc=0
run_loader --wait standin-game-gui.exe &
loader_job=$!
rm -f game.log first.log
wine "$WINDOWED_GAME" --log first.log --scrambled-entry 30000 >/dev/null 2>&1 </dev/null &
first_game=$!
sleep 3
kill -KILL "$first_game"
wait "$first_game" 2>/dev/null || true
start_windowed_game game.log out.txt --exit-after-ms 150000
wait "$loader_job" || rc=$?
[ "$rc" == 0 ] || fail "--wait failed with exit code $rc: $(cat loader.out loader.err)"
grep -qx "DvarConsole.dll loaded into standin-game-gui.exe (pid $GAME_WINPID) in [0-9]* ms" loader.out ||
    fail "the loader did not report a load into the second game: $(cat loader.out loader.err)"
find_console_window
type_line 'g_speed 600'
wait_for_game_log "ran 0 $(hex 'g_speed 600') lock=1"
pass "--wait: passed over a game that ended before it was up, loaded the next"
