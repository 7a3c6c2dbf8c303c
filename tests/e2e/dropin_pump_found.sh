#!/usr/bin/env bash
# The drop-in finds the game's message pump where its executable's imports do not show
# it: a game that looks PeekMessageW up by name (GetProcAddress), one that pumps in a
# DLL of its own beside it, as a game on a windowing library does, and one that loads
# that DLL from its folder only once it runs, after the drop-in's first looks. Each
# gets the console once its window is up, and a typed line reaches it. And the page of
# a pump import the drop-in repoints stays runnable throughout, for a game whose code
# shares that page (a packed game's import table may).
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

# Each case: the variant's way to its pump, then the game's switches beyond the usual.
cases=(lookup dll late "dll --pump-page-executable")
for case in "${cases[@]}"; do
    read -r pump game_switches <<<"$case"
    game_exe="$BUILD_DIR/standin/standin-game-gui-pump-$pump$GAME_RUNTIME.exe"
    [ -f "$game_exe" ] || fail "no stand-in that pumps by $pump at $game_exe"
    ! imported_functions "$game_exe" | grep -qE "$pump_functions" ||
        fail "$game_exe imports a pump function itself"
    folder="$E2E_TMP/pump-${case// /}/steamapps/common/Stand In Game"
    mkdir -p "$folder"
    cp "$game_exe" "$folder/iw5sp.exe"
    cp "$BUILD_DIR/dropin/winmm.dll" "$folder/"
    cp "$MODULE" "$folder/DvarConsole.dll"
    if [ "$pump" != lookup ]; then
        imported_functions "$BUILD_DIR/standin/StandInPump.dll" | grep -qx PeekMessageW ||
            fail "StandInPump.dll does not import PeekMessageW"
        cp "$BUILD_DIR/standin/StandInPump.dll" "$folder/"
    fi
    # The late one must not have the loader bring the DLL in with the game.
    if [ "$pump" == late ] &&
        LC_ALL=C "$objdump" -p "$game_exe" | grep -qi 'DLL Name: *StandInPump\.dll'; then
        fail "$game_exe imports StandInPump.dll, so it is not loaded late"
    fi
    cd "$folder"
    # shellcheck disable=SC2086  # the case's switches, one word each
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winmm=n,b" wine iw5sp.exe --log game.log \
        --exit-after-ms 90000 $game_switches >game.out 2>&1 </dev/null &
    GAME_PID=$!
    find_console_window
    wait_for_log 'ready pid=[0-9]*'
    type_numbered_lines 3
    expect_numbered_lines 3
    grep -q "module loaded: .*DvarConsole\.dll" DvarConsole-drop-in.log ||
        fail "the drop-in's log does not say the module loaded: $(cat DvarConsole-drop-in.log)"
    if [ "$pump" == late ]; then
        # Loaded once the game ran, after the drop-in's first looks: only the loader's
        # notice of it can have shown the drop-in the pump.
        sed -n '/^ready pid=/,$p' game.log | grep -qx 'pump dll loaded' ||
            fail "the game did not load its pump once it ran: $(cat game.log)"
    fi
    pass "a game that pumps by $pump ${game_switches:+($game_switches) }got the console" \
        "and typed lines reached it"
    quit_game
    GAME_PID=""
    ended_game_left_nothing "the game that pumps by $pump" || fail "left running:$LEFT_RUNNING"
    if [ "$game_switches" == --pump-page-executable ]; then
        # The game put the real function back in its slot and ran code on the slot's
        # page until the drop-in repointed it: not one execute fault on the way, and
        # the page runnable still once the module had come.
        page_lines=$(grep '^pump import' game.log || true)
        grep -qx 'pump import page made executable protect=0x20 execute faults=0' \
            <<<"$page_lines" || fail "the game ran no code on its pump import's page: $page_lines"
        grep -qx 'pump import repointed=yes' <<<"$page_lines" ||
            fail "the drop-in did not repoint the pump import while the game waited: $page_lines"
        line=$(grep '^pump import page at exit ' game.log) ||
            fail "the game logged no page rights at its end"
        [[ "$line" =~ protect=0x([0-9a-f]+)\ execute\ faults=([0-9]+)$ ]] ||
            fail "not a page line: $line"
        (( 16#${BASH_REMATCH[1]} & 0xF0 )) ||
            fail "the pump import's page lost its execute right: $line"
        [ "${BASH_REMATCH[2]}" == 0 ] ||
            fail "code on the pump import's page could not run while the drop-in repointed it: $line"
        pass "the page of the repointed pump import kept its execute right: $line"
    fi
done
