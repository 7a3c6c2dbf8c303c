#!/usr/bin/env bash
# A game that ends while the loader's thread is loading the DLL: the thread ends with its
# process and carries the process's exit code, which is no load. Whether the game ends
# itself (exit code 3, from inside the load) or is killed in the middle of it, the loader
# says so in one line, exits with its own code and never claims a load.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb

# expect_ended CODE_PATTERN: the loader's outcome for the game of GAME_WINPID.
expect_ended() {
    [ "$rc" == 12 ] || fail "exit code $rc, not 12: $(cat loader.out loader.err)"
    without_wine_lines loader.err | grep -qx "error: standin-game-gui.exe (pid $GAME_WINPID) ended while it was loading the DLL (exit code $1); nothing was loaded" ||
        fail "the loader said: $(cat loader.err)"
    [ ! -s loader.out ] || fail "the loader claimed a load: $(cat loader.out)"
}

start_windowed_game game.log out.txt --exit-after-ms 150000
rc=0
run_loader --pid "$GAME_WINPID" "$(windows_path "$BUILD_DIR/fixtures/ExitingModule.dll")" || rc=$?
expect_ended 3
game_rc=0
wait "$GAME_PID" || game_rc=$?
[ "$game_rc" == 3 ] || fail "the game ended with exit code $game_rc, not 3"
pass "a game that ends itself during the load (exit code 3)"

rm -f game.log stalling-module.started
start_windowed_game game.log out.txt --exit-after-ms 150000
rc=0
run_loader --pid "$GAME_WINPID" "$(windows_path "$BUILD_DIR/fixtures/StallingModule.dll")" &
loader_job=$!
for _ in $(seq 300); do
    [ -f stalling-module.started ] && break
    sleep 0.1
done
[ -f stalling-module.started ] || fail "the stalling DLL's load did not start"
kill -KILL "$GAME_PID"
wait "$loader_job" || rc=$?
expect_ended '[0-9A-Fx]*'
pass "a game killed during the load: $(cat loader.err)"
