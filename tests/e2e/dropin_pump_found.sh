#!/usr/bin/env bash
# The drop-in finds the game's message pump where its executable's imports do not show
# it: a game that looks PeekMessageW up by name (GetProcAddress), and one that pumps in
# a DLL of its own beside it, as a game on a windowing library does. Each gets the
# console once its window is up, and a typed line reaches it.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
objdump=$(command -v i686-w64-mingw32-objdump || true)
[ -n "$objdump" ] || fail "i686-w64-mingw32-objdump is not installed"

# imported_functions FILE: the names of the functions FILE imports, one a line. Each
# import's line starts with its address and ends with its name, whatever columns lie
# between (binutils 2.40 prints a hint; 2.44 an ordinal and a hint).
imported_functions() {
    LC_ALL=C "$objdump" -p "$1" | awk '/^[ \t]*DLL Name:/ { listing = 1; next }
        listing && NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $NF ~ /^[A-Za-z_]/ { print $NF }'
}
pump_functions='^(PeekMessage|GetMessage)[AW]$'

for pump in lookup dll; do
    game_exe="$BUILD_DIR/standin/standin-game-gui-pump-$pump$GAME_RUNTIME.exe"
    [ -f "$game_exe" ] || fail "no stand-in that pumps by $pump at $game_exe"
    ! imported_functions "$game_exe" | grep -qE "$pump_functions" ||
        fail "$game_exe imports a pump function itself"
    folder="$E2E_TMP/pump-$pump/steamapps/common/Stand In Game"
    mkdir -p "$folder"
    cp "$game_exe" "$folder/iw5sp.exe"
    cp "$BUILD_DIR/dropin/winmm.dll" "$folder/"
    cp "$MODULE" "$folder/DvarConsole.dll"
    if [ "$pump" == dll ]; then
        imported_functions "$BUILD_DIR/standin/StandInPump.dll" | grep -qx PeekMessageW ||
            fail "StandInPump.dll does not import PeekMessageW"
        cp "$BUILD_DIR/standin/StandInPump.dll" "$folder/"
    fi
    cd "$folder"
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winmm=n,b" wine iw5sp.exe --log game.log \
        --exit-after-ms 90000 >game.out 2>&1 </dev/null &
    GAME_PID=$!
    find_console_window
    wait_for_log 'ready pid=[0-9]*'
    type_numbered_lines 3
    expect_numbered_lines 3
    grep -q "module loaded: .*DvarConsole\.dll" DvarConsole-drop-in.log ||
        fail "the drop-in's log does not say the module loaded: $(cat DvarConsole-drop-in.log)"
    pass "a game that pumps by $pump got the console and typed lines reached it"
    quit_game
    GAME_PID=""
    ended_game_left_nothing "the game that pumps by $pump" || fail "left running:$LEFT_RUNNING"
done
