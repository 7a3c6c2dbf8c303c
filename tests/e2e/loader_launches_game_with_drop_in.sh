#!/usr/bin/env bash
# The loader starts a game whose folder holds our drop-in and module, the launch
# option set: the drop-in loads the module once the game is up, and the loader says
# so (exit code 9) instead of loading a second copy and saying it loaded it. One
# console window opens, and typed lines reach the game. Given the same game with the
# drop-in but no module beside it, the loader loads its own after the drop-in's time.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb

folder="$GAME_DIR/with drop-in"
mkdir -p "$folder"
cp "$BUILD_DIR/standin/standin-game-gui-dropin-version$GAME_RUNTIME.exe" "$folder/game.exe"
cp "$BUILD_DIR/dropin/version.dll" "$folder/"
cp "$MODULE" "$folder/DvarConsole.dll"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;version=n,b"

# launch_game CODE WHAT: the loader, run from the test's folder, starts the game in
# $folder with our module and ends with exit code CODE (WHAT says the case when it does
# not); then the game's folder is the current one and the game is up.
launch_game() {
    local rc=0
    cd "$GAME_DIR"
    run_loader --dll "$(windows_path "$MODULE")" --launch "$(windows_path "$folder/game.exe")" \
        --log game.log --exit-after-ms 150000 || rc=$?
    [ "$rc" == "$1" ] || fail "$2: exit code $rc: $(cat loader.out loader.err)"
    cd "$folder"
    wait_for_game_log 'ready pid=[0-9]*'
}

launch_game 9 "with the module beside it"
pid=$(game_windows_pid)
[ "$(cat "$GAME_DIR/loader.out")" == "the module is already in game.exe (pid $pid): our drop-in version.dll beside it loaded it; no second copy loaded" ] ||
    fail "the loader said: $(cat "$GAME_DIR/loader.out" "$GAME_DIR/loader.err")"
without_wine_lines "$GAME_DIR/loader.err" && fail "the loader said: $(cat "$GAME_DIR/loader.err")"
pass "the drop-in's module already in: said so, no second copy"

find_console_window
type_line 'g_speed 630'
wait_for_game_log "ran 0 $(hex 'g_speed 630') lock=[0-9]*"
[ "$(console_window_count)" == 1 ] || fail "$(console_window_count) console windows"
pass "one console, typed lines reach the game"
type_line quit
wait_until 300 grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
timeout 30 wineserver -w || fail "the prefix's server did not exit after the game"

# The drop-in without the module beside it: the loader's own copy goes in.
rm "$folder/DvarConsole.dll" "$folder/game.log"
launch_game 0 "without the module beside it"
grep -qx "${MODULE##*/} loaded into game.exe (pid $(game_windows_pid)) in [0-9]* ms" "$GAME_DIR/loader.out" ||
    fail "the loader did not report its load: $(cat "$GAME_DIR/loader.out" "$GAME_DIR/loader.err")"
find_console_window
type_line 'g_speed 640'
wait_for_game_log "ran 0 $(hex 'g_speed 640') lock=[0-9]*"
type_line quit
wait_until 300 grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
pass "the drop-in without the module: the loader's copy loaded"
