#!/usr/bin/env bash
# The console window's close under Wine. The module takes the close command away from
# its console window where it can (on Windows); under Wine the window belongs to Wine's
# console host and keeps its close function, and closing it ends the game, so the
# module must not tell the player that closing is disabled. Pinned down here: the
# window still offers close to the window manager, the module's attempt leaves typing
# working, and no such line shows in the window.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
command -v xprop >/dev/null || fail "xprop is not installed"

start_window_game --dump-console screen.txt
type_line 'g_speed 600'
wait_for_call 'g_speed 600'

hints=$(xprop -id "$CONSOLE_WINDOW" _MOTIF_WM_HINTS)
functions=$(echo "$hints" | sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p')
[ -n "$functions" ] || fail "no window manager hints on the console window: $hints"
(( functions & 0x20 )) || fail "the window no longer offers close ($hints): the README and the module must say so"
xprop -id "$CONSOLE_WINDOW" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
    fail "the window no longer takes WM_DELETE_WINDOW"
pass "under Wine the console window can still be closed by the window manager"

quit_game
grep -q 'cannot be closed' screen.txt &&
    fail "the window claims it cannot be closed:"$'\n'"$(cat screen.txt)"
expected_screen="$BANNER
g_speed 600
Command processed sucefully!"
[ "$(head -n 13 screen.txt)" == "$expected_screen" ] ||
    fail "the window does not show the banner, the line and its acknowledgement:"$'\n'"$(cat screen.txt)"
pass "no claim that closing is disabled"
