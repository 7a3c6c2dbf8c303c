# Shared set-up for the tests of the real console window: a virtual X display, the
# GUI stand-in with the module, its console window, typing into it and waiting for
# what reaches the game. Usage from a test, after lib.sh: source window_lib.sh
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Let the X server pick a free display and tell us its number.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"
trap 'kill $xvfb_pid 2>/dev/null || true; cleanup' EXIT

game_pid=""
window=""

# Starts the GUI stand-in with the module (extra arguments are the stand-in's) and
# waits for the module's console window.
start_window_game() {
    wine "$GUI_GAME_EXE" --module "$(windows_path "$MODULE")" --log game.log \
        --exit-after-ms 90000 "$@" >out.raw 2>err.txt </dev/null &
    game_pid=$!
    for _ in $(seq 300); do
        window=$(xdotool search --name "^Corvel's Console\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && return 0
        sleep 0.1
    done
    fail "no window titled \"Corvel's Console\" appeared"
}

game_running() {
    kill -0 "$game_pid" 2>/dev/null
}

# Waits up to 30 s for a line of the game's log matching the pattern (a whole-line
# grep regex). The game may write the line just before it ends, so its end is only a
# failure once the log has been read after it.
wait_for_log() {
    for _ in $(seq 300); do
        grep -qx "$1" game.log 2>/dev/null && return 0
        if ! game_running; then
            grep -qx "$1" game.log 2>/dev/null && return 0
            fail "the game ended while waiting for: $1"
        fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}

# Waits for the scanned entry to receive this text.
wait_for_call() {
    wait_for_log "scanned 0 $(hex "$1")\( .*\)\?"
}

type_line() {
    xdotool windowfocus --sync "$window"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

press() {
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}

# Ends the game by typing quit and waits for it; fails unless it ended by quit.
quit_game() {
    type_line 'quit'
    local rc=0
    wait "$game_pid" || rc=$?
    [ "$rc" == 0 ] || fail "the game did not exit cleanly after quit (exit code $rc)"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
}
