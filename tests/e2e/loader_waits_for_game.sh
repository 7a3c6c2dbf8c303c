#!/usr/bin/env bash
# A game whose start-up stub keeps the command entry's code scrambled for a while, as
# store DRM does. The loader waits for it by name while something else starts it a few
# seconds later (--wait), and loads the module only once the game is up, so its scan
# finds the entry and typed lines reach it. A console game that the loader starts
# (--launch), which has no window of its own, is loaded once it has run for a moment.
# (loader_launches_game.sh starts a windowed game with such a stub.)
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
dll=$(windows_path "$MODULE")
CONSOLE_GAME="$GAME_DIR/standin-game.exe"
cp "$GAME_EXE" "$CONSOLE_GAME"

# expect_loaded GAME.exe: the loader's one line, for the game of game.log.
expect_loaded() {
    wait_for_game_log 'ready pid=[0-9]*'
    grep -qx "${MODULE##*/} loaded into $1 (pid $(game_windows_pid)) in [0-9]* ms" loader.out ||
        fail "the loader did not report the load: $(cat loader.out loader.err)"
    [ "$(without_wine_lines loader.err)" == "" ] || fail "the loader said: $(cat loader.err)"
}

# Three typed lines reach the scanned entry and the frame loop: the scan found it.
expect_typed_lines_arrive() {
    find_console_window
    type_numbered_lines 3
    expect_numbered_lines 3
}

rc=0
run_loader --wait standin-game-gui.exe "$dll" &
loader_job=$!
sleep 3
kill -0 "$loader_job" 2>/dev/null ||
    fail "the loader did not wait for the game: $(cat loader.out loader.err)"
start_started=$(date +%s%N)
wine "$WINDOWED_GAME" --log game.log --exit-after-ms 150000 --scrambled-entry 2500 \
    >out.txt 2>/dev/null </dev/null &
GAME_PID=$!
wait "$loader_job" || rc=$?
[ "$rc" == 0 ] || fail "--wait failed with exit code $rc: $(cat loader.out loader.err)"
expect_loaded standin-game-gui.exe
echo "--wait: loaded $(( ($(date +%s%N) - start_started) / 1000000 )) ms after the game was started"
expect_typed_lines_arrive
quit_game
pass "--wait: a game started 3 s later, loaded once its stub was done"

for _ in $(seq 100); do
    [ "$(console_window_count)" == 0 ] && break
    sleep 0.1
done
[ "$(console_window_count)" == 0 ] || fail "the console window outlived the game"

rm -f game.log
rc=0
run_loader --dll "$dll" --launch "$(windows_path "$CONSOLE_GAME")" --log game.log \
    --exit-after-ms 150000 --scrambled-entry 1000 || rc=$?
[ "$rc" == 0 ] || fail "--launch of a console game failed with exit code $rc: $(cat loader.out loader.err)"
expect_loaded standin-game.exe
expect_typed_lines_arrive
type_line quit
wait_for_game_log 'exit quit cpu_ms=[0-9]*'
pass "--launch: a console game loaded after its first moments, in its own console"
