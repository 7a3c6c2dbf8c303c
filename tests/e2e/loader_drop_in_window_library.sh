#!/usr/bin/env bash
# A windowed game whose own tables name none of the drop-in names. Under a Wine whose
# user32.dll imports version.dll (Wine 8's does, Wine 10's not), every windowed game
# loads version.dll too, from its folder first: --drop-in-for lists it as loaded by user32.dll and says
# why, --install puts it there, and the game started with the launch option the loader
# printed gets the console. Under a Wine whose user32.dll does not, the loader says the
# game loads none of the names, and a version.dll drop-in put there by hand is indeed
# never loaded. Either way what the loader says is what the game does.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb

mkdir -p "$GAME_DIR/windowed"
cp "$GUI_GAME_EXE" "$GAME_DIR/windowed/game.exe"
cd "$GAME_DIR/windowed"
game=$(windows_path "$GAME_DIR/windowed/game.exe")
rc=0
run_loader --drop-in-for "$game" || rc=$?
wine_lines="by user32.dll: this Wine's own user32.dll imports version.dll, so every
windowed game loads it under this Wine, and the drop-in works there as
version.dll; not on Windows, nor under a Wine whose user32.dll does not."

if [ "$rc" == 0 ]; then
    [ "$(cat loader.out)" == "game.exe loads these drop-in names from its folder, best first:
  version.dll  by user32.dll free
  DvarConsole.dll            not there
$wine_lines" ] || fail "--drop-in-for wrote:"$'\n'"$(cat loader.out loader.err)"
    rc=0
    run_loader --install "$game" || rc=$?
    [ "$rc" == 0 ] || fail "--install: exit code $rc: $(cat loader.out loader.err)"
    [ "$(head -n 4 loader.out)" == "DvarConsole.dll and version.dll are now beside game.exe in $(windows_path "$GAME_DIR/windowed/")
$wine_lines" ] || fail "--install wrote:"$'\n'"$(cat loader.out)"
    override=$(sed -n 's/^WINEDLLOVERRIDES="\(.*\)" %command%$/\1/p' loader.out)
    [ "$override" == "version=n,b" ] || fail "--install gave no launch option: $(cat loader.out)"
    # The game as Steam starts it with that launch option.
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$override" wine game.exe --log game.log \
        --exit-after-ms 90000 >game.out 2>&1 </dev/null &
    GAME_PID=$!
    find_console_window
    type_line 'g_speed 620'
    wait_for_game_log "ran 0 $(hex 'g_speed 620') lock=[0-9]*"
    tr -d '\r' <DvarConsole-drop-in.log | grep -q '^[0-9:.]* loaded as: .*\\version\.dll$' ||
        fail "the module did not come in through version.dll: $(cat DvarConsole-drop-in.log)"
    quit_game
    pass "this Wine's user32.dll loads version.dll: listed, installed, and the console opened"
else
    [ "$rc" == 16 ] && [ "$(without_wine_lines loader.err)" == "game.exe loads none of the drop-in names (d3d9.dll, winmm.dll, dinput8.dll or version.dll) from its folder: start DvarConsoleLoader before the game instead" ] ||
        fail "--drop-in-for: exit code $rc: $(cat loader.out loader.err)"
    cp "$BUILD_DIR/dropin/version.dll" "$MODULE" .
    rc=0
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;version=n,b" timeout 60 wine game.exe --log game.log \
        --exit-after-ms 6000 >game.out 2>&1 </dev/null || rc=$?
    [ "$rc" == 3 ] || fail "the game ended with exit code $rc"
    [ ! -e DvarConsole-drop-in.log ] ||
        fail "the loader said none, but the game loaded version.dll: $(cat DvarConsole-drop-in.log)"
    pass "this Wine's user32.dll does not load version.dll: none listed, and none loaded"
fi

# A console game loads user32.dll only if it asks for it: no name is claimed for it.
cp "$BUILD_DIR/fixtures/imports-nothing.exe" "$GAME_DIR/windowed/console.exe"
rc=0
run_loader --drop-in-for "$(windows_path "$GAME_DIR/windowed/console.exe")" || rc=$?
[ "$rc" == 16 ] || fail "a console game importing none: exit code $rc: $(cat loader.out loader.err)"
pass "a console game importing none of the names: none listed"
