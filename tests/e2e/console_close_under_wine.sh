#!/usr/bin/env bash
# The console window's close under Wine. The module takes the close command away from
# its console window where it can (on Windows); under Wine the window belongs to Wine's
# console host and keeps its close function, so the module must not tell the player
# that closing is disabled. When the console host ends, its console and the module's
# keeper go with it, and never the game, which is not attached to that console: it runs
# its frames on to its own end. Pinned down here: the window still offers close to the
# window manager, no claim that it cannot be closed shows in it, and the game outlives
# its console host, killed here (a display without a window manager has nobody to send
# the window its close).
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
command -v xprop >/dev/null || fail "xprop is not installed"

start_window_game --exit-after-ms 25000
type_line 'g_speed 600'
wait_for_call 'g_speed 600'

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
grep -q 'cannot be closed' screen.txt &&
    fail "the window claims it cannot be closed:"$'\n'"$(cat screen.txt)"
expected_screen="$BANNER
g_speed 600
Command processed sucefully!"
[ "$(head -n 13 screen.txt)" == "$expected_screen" ] ||
    fail "the window does not show the banner, the line and its acknowledgement:"$'\n'"$(cat screen.txt)"
pass "no claim that closing is disabled"

xdotool windowkill "$CONSOLE_WINDOW"  # the console host's connection to the display
wait_until 100 test "$(console_window_count)" == 0 || fail "the console window did not go"
sleep 2
game_running || fail "the end of the console host ended the game"
rc=0
wait "$GAME_PID" || rc=$?
# 3: the stand-in's exit code at its time limit.
[ "$rc" == 3 ] && grep -qx 'exit timeout cpu_ms=[0-9]*' game.log ||
    fail "the game did not run on to its own end after its console went (exit code $rc):"$'\n'"$(tail -n 5 game.log)"
pass "the console host ended; the game ran its frames on to its own end"
