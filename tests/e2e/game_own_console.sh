#!/usr/bin/env bash
# A windowed game that made a console of its own before the module came, its window
# hidden (as Windows Terminal shows such a console, and as a game keeps its log
# console out of sight): the module uses that console as it is. It never frees it for
# a window of its own: no window of the module's shows, the game's console is still
# the game's at its end, and the module's banner follows the game's own line there.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

visible_console_windows() {
    xdotool search --onlyvisible --name "^Corvel's Console\$" 2>/dev/null | wc -l
}

wine "$GUI_GAME_EXE" --own-console --module "$(windows_path "$MODULE")" --log game.log \
    --dump-console screen.txt --exit-after-ms 90000 >out.raw 2>err.txt </dev/null &
GAME_PID=$!
wait_for_log 'ready pid=[0-9]*'
grep -qx 'own console window=.*' game.log || fail "the game made no console of its own"
# The module makes the list files once its console is bound; a window of its own would
# be up by then.
for _ in $(seq 300); do
    [ -f CustomDvars10.txt ] && break
    sleep 0.1
done
[ -f CustomDvars10.txt ] || fail "the module did not bind a console and make its list files"
for _ in $(seq 20); do
    [ "$(visible_console_windows)" == 0 ] ||
        fail "the module opened a window of its own in place of the game's console"
    sleep 0.1
done
pass "no window of the module's: it stays in the game's own console"

# The player closes the game's window.
game_window=$(xdotool search --onlyvisible --name '^Stand-in Game$' | head -n 1)
[ -n "$game_window" ] || fail "no game window"
xdotool windowfocus --sync "$game_window"
xdotool key alt+F4
rc=0
wait "$GAME_PID" || rc=$?
grep -qx 'exit closed cpu_ms=[0-9]*' game.log || fail "the game did not end by its window's close (exit code $rc)"
grep -qx 'own console kept' game.log || fail "the game's console was taken from it"
expected_screen="[game] the game's own console
$BANNER"
[ "$(sed '/^$/d' screen.txt)" == "$expected_screen" ] ||
    fail "the game's console does not show its own line and then the banner:"$'\n'"$(cat screen.txt)"
pass "the game's console is still its own at its end, with the module's banner after its line"
