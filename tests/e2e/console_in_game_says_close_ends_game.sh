#!/usr/bin/env bash
# Where no keeper can start under Wine (here the module is mapped by hand, so it has no
# file for rundll32 to run), the module makes its console in the game, as on Windows;
# but Wine's console host keeps the window's close, and closing it ends the game. The
# console says so once, after the banner, and works as ever: a typed line reaches the
# game, and a typed quit ends it.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

wine "$GUI_GAME_EXE" --hand-map "$(windows_path "$MODULE")" --log game.log \
    --exit-after-ms 90000 --dump-console screen.txt >out.raw 2>err.txt </dev/null &
GAME_PID=$!
find_console_window
type_line 'g_speed 600'
wait_for_call 'g_speed 600'
quit_game
notice="Closing this window ends the game too: minimise it to hide it."
expected_screen="$BANNER
$notice
g_speed 600
Command processed sucefully!
quit
Command processed sucefully!"
[ "$(tr -d '\r' <screen.txt | head -n 16)" == "$expected_screen" ] ||
    fail "the console does not show the banner, the notice once, and the typed lines:"$'\n'"$(cat screen.txt)"
[ "$(grep -cF "$notice" screen.txt)" == 1 ] || fail "the notice is not shown once:"$'\n'"$(cat screen.txt)"
pass "the console made in the game says once that closing it ends the game"
