#!/usr/bin/env bash
# The console window's close under Wine. The module takes the close command away from
# its console window where it can (on Windows); under Wine the window belongs to Wine's
# console host and keeps its close function, so the module must not tell the player
# that closing is disabled. When the console host ends, its console and the module's
# keeper go with it, and never the game, which is not attached to that console: it runs
# its frames on to its own end. Pinned down here, with the module in a folder whose
# name has a comma (which Wine 8's rundll32 cuts its command line at): the window still
# offers close to the window manager, no claim that it cannot be closed shows in it,
# the game outlives its console host, killed here (a display without a window manager
# has nobody to send the window its close), and the keeper's claim goes with it.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
command -v xprop >/dev/null || fail "xprop is not installed"

# The module in a folder whose name has a comma, an ordinary Windows folder, where
# Wine 8's rundll32 would cut the keeper's command line.
mkdir -p "Games, SSD/MW3"
cp "$MODULE" "Games, SSD/MW3/"
MODULE="$GAME_DIR/Games, SSD/MW3/$(basename "$MODULE")"
start_window_game --exit-after-ms 25000
type_line 'g_speed 600'
wait_for_call 'g_speed 600'
# The console's screen holds the typed line, so the keeper's console is up: its process
# runs rundll32 with the module's entry.
keeper_runs=no
for pid in $(prefix_processes "$WINEPREFIX"); do
    grep -qa KeepConsoleForGame "/proc/$pid/cmdline" 2>/dev/null && keeper_runs=yes
done
[ "$keeper_runs" == yes ] || fail "no console keeper runs: the game holds the module's console itself"

hints=$(xprop -id "$CONSOLE_WINDOW" _MOTIF_WM_HINTS)
functions=$(echo "$hints" | sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p')
[ -n "$functions" ] || fail "no window manager hints on the console window: $hints"
(( functions & 0x20 )) || fail "the window no longer offers close ($hints): the README and the module must say so"
xprop -id "$CONSOLE_WINDOW" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
    fail "the window no longer takes WM_DELETE_WINDOW"
pass "under Wine the console window can still be closed by the window manager"

sleep 0.5  # the acknowledgement of the line
wine "$BUILD_DIR/fixtures/ConsoleScreenReader.exe" "$(game_windows_pid)" "$(windows_path "$GAME_DIR/screen.txt")" ||
    fail "the module's console screen could not be read"
grep -q -e 'cannot be closed' -e 'ends the game' screen.txt &&
    fail "the window claims it cannot be closed, or that closing it ends the game:"$'\n'"$(cat screen.txt)"
expected_screen="$BANNER
g_speed 600
Command processed sucefully!"
[ "$(head -n 13 screen.txt)" == "$expected_screen" ] ||
    fail "the window does not show the banner, the line and its acknowledgement:"$'\n'"$(cat screen.txt)"
pass "no claim that closing is disabled"

# The keeper's console claim (the one console of its process) is the keeper's: it goes
# with the keeper, and a later process that Wine gives the keeper's id finds it free.
claims() {
    wine "$BUILD_DIR/fixtures/ConsoleClaim.exe" "$@" </dev/null | tr -d '\r'
}
claim_free() {
    ! claims held "$1"
}
keeper=$(claims children "$(game_windows_pid)" | head -n 1)
[ -n "$keeper" ] || fail "no console keeper runs beside the game"
claims held "$keeper" || fail "the keeper's console claim is not held while it runs"
# Once the console's handles are in the game, the keeper only waits for the game's end:
# none of its handles of the game may write into it or take handles from it.
rights=$(wine "$BUILD_DIR/fixtures/HandleRights.exe" "$keeper" "$(game_windows_pid)" </dev/null | tr -d '\r')
[ -n "$rights" ] || fail "the keeper holds no handle of the game to wait on"
for right in $rights; do
    (( 0x$right & 0x68 )) && fail "the keeper holds a handle of the game with access 0x$right (VM_OPERATION, VM_WRITE or DUP_HANDLE): $rights"
done
pass "the keeper's handles of the game can only wait for it: $(echo $rights)"

xdotool windowkill "$CONSOLE_WINDOW"  # the console host's connection to the display
wait_until 100 test "$(console_window_count)" == 0 || fail "the console window did not go"
sleep 2
game_running || fail "the end of the console host ended the game"
wait_until 100 claim_free "$keeper" ||
    fail "the console claim of the ended keeper (pid $keeper) is still held: a later game with that id would get no console"
pass "the keeper's console claim went with the keeper"
rc=0
wait "$GAME_PID" || rc=$?
# 3: the stand-in's exit code at its time limit.
[ "$rc" == 3 ] && grep -qx 'exit timeout cpu_ms=[0-9]*' game.log ||
    fail "the game did not run on to its own end after its console went (exit code $rc):"$'\n'"$(tail -n 5 game.log)"
pass "the console host ended; the game ran its frames on to its own end"
