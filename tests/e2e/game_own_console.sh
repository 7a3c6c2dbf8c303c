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

# Wine 10 shows a console's window on the screen though its game hid it (ShowWindow
# SW_HIDE; IsWindowVisible then says hidden): seen with a game alone, no module in it.
# There a visible window tells nothing, and the game's own checks at its end below
# (its console kept, its line and the banner in it) are what catch a console taken.
visible_game_console_windows() {
    xdotool search --onlyvisible --name 'standin-game-gui.*\.exe$' 2>/dev/null | wc -l
}
wine "$GUI_GAME_EXE" --own-console --log alone.log --exit-after-ms 5000 >alone.out 2>&1 </dev/null &
alone_pid=$!
for _ in $(seq 600); do
    grep -q '^ready pid=' alone.log 2>/dev/null && break
    sleep 0.1
done
hidden_console_shows=0
for _ in $(seq 30); do
    [ "$(visible_game_console_windows)" == 0 ] || { hidden_console_shows=1; break; }
    sleep 0.1
done
wait "$alone_pid" || true
grep -qx 'own console window=.*' alone.log || fail "the game alone made no console of its own"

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
if [ "$hidden_console_shows" == 1 ]; then
    echo "note: this Wine shows the game's hidden console window; its end checks decide"
else
    for _ in $(seq 20); do
        [ "$(visible_console_windows)" == 0 ] ||
            fail "the module opened a window of its own in place of the game's console"
        sleep 0.1
    done
    pass "no window of the module's: it stays in the game's own console"
fi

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
