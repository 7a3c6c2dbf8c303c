#!/usr/bin/env bash
# The console opens beside the game and leaves it the focus: a player in fullscreen
# is not thrown out of the game when the console comes up, and clicks into the console
# (or switches to it) when they want to type. Seen from a program of the prefix
# (GetForegroundWindow): the game's window has the focus before the module comes in,
# and still has it once the console window is up, with the module loaded by the game
# at its start (as the drop-in does it), mapped by hand (the console then made in the
# game itself, whose window Wine activates all the same: the game gets the focus back)
# and put in later by the loader.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

# The Windows id of the process whose window has the focus, and the window's title.
foreground() {
    wine "$BUILD_DIR/fixtures/ForegroundWindow.exe" </dev/null | tr -d '\r'
}
# expect_game_foreground PID WHAT: the game's window has the focus now and for the next
# second and a half (the console host shows its window a moment after its creation).
expect_game_foreground() {
    local now
    for _ in 1 2 3; do
        now=$(foreground)
        [ "$now" == "$1 Stand-in Game" ] || fail "$2: the focus is on \"$now\", not on the game's window (pid $1)"
        sleep 0.5
    done
}

start_window_game
wait_for_log 'ready pid=[0-9]*'
sleep 1
expect_game_foreground "$(game_windows_pid)" "the game loaded the module at its start"
pass "the module loaded at the game's start: the game kept the focus"
quit_game

# The module mapped by hand has no file for a keeper: it makes its console in the game,
# as on Windows, and the game's window gets the focus back.
rm -f game.log
wine "$GUI_GAME_EXE" --hand-map "$(windows_path "$MODULE")" --log game.log \
    --exit-after-ms 90000 >out.raw 2>err.txt </dev/null &
GAME_PID=$!
find_console_window
wait_for_log 'ready pid=[0-9]*'
sleep 1
expect_game_foreground "$(game_windows_pid)" "the module made its console in the game"
pass "the console made in the game: the game has the focus"
quit_game

if [ -f "$LOADER_EXE" ] && [ "$(basename "$MODULE")" == DvarConsole.dll ]; then
    start_windowed_game loader-game.log loader-game.txt --exit-after-ms 90000
    sleep 1
    expect_game_foreground "$GAME_WINPID" "before the loader"
    rc=0
    run_loader --pid "$GAME_WINPID" || rc=$?
    [ "$rc" == 0 ] || fail "the loader failed with exit code $rc: $(cat loader.out loader.err)"
    find_console_window
    sleep 1
    expect_game_foreground "$GAME_WINPID" "the loader put the module in"
    pass "the loader put the module into the running game: the game kept the focus"
fi
