#!/usr/bin/env bash
# The real window: the GUI-subsystem stand-in under a virtual X display, where the
# module opens a console window of its own. The banner is the first text in it, a line
# typed into it reaches the game, Ctrl+C there does not end the game, and "quit" does.
source "$(dirname "$0")/lib.sh" "$1"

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

wine "$GUI_GAME_EXE" --module "$(windows_path "$MODULE")" --log game.log \
    --exit-after-ms 90000 --dump-console screen.txt >out.raw 2>err.txt </dev/null &
game_pid=$!

# Waits up to 30 s for a line in the log to appear. The game may write the line just
# before it ends, so its end is only a failure once the log has been read after it.
wait_for_log() {
    for _ in $(seq 300); do
        grep -qx "$1" game.log 2>/dev/null && return 0
        if ! kill -0 "$game_pid" 2>/dev/null; then
            grep -qx "$1" game.log 2>/dev/null && return 0
            fail "the game ended while waiting for: $1"
        fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}

window=""
for _ in $(seq 300); do
    window=$(xdotool search --name "^Corvel's Console\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window titled \"Corvel's Console\" appeared"
[ "$(xdotool getwindowname "$window")" == "Corvel's Console" ] || fail "wrong window title"
pass "console window opened"

type_line() {
    xdotool windowfocus --sync "$window"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

type_line 'g_speed 600'
wait_for_log "scanned 0 $(hex 'g_speed 600') lock=1"
pass "typed line reached the game"

# scripts/screenshot.sh asks for a picture of the window at this point, for the README.
if [ -n "${DVARCONSOLE_SCREENSHOT:-}" ]; then
    sleep 1  # the acknowledgement is printed after the game's call returns
    import -window "$window" "$DVARCONSOLE_SCREENSHOT" || fail "could not take the picture"
    pass "picture of the window in $DVARCONSOLE_SCREENSHOT"
fi

xdotool windowfocus --sync "$window"
xdotool key ctrl+c
sleep 1
kill -0 "$game_pid" 2>/dev/null || fail "Ctrl+C ended the game"
type_line 'cg_fov 90'
wait_for_log "scanned 0 $(hex 'cg_fov 90') lock=2"
pass "Ctrl+C swallowed"

type_line 'quit'
# The game ends by itself after quit (or by its own time limit, which is a failure).
rc=0
wait "$game_pid" || rc=$?
[ "$rc" == 0 ] || fail "the game did not exit cleanly after quit (exit code $rc)"
grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
pass "quit"

# What the window showed, as the game read it back from the console's screen.
expected_screen="$BANNER
g_speed 600
Command processed sucefully!"
[ -f screen.txt ] || fail "the game could not read its console screen"
[ "$(head -n 13 screen.txt)" == "$expected_screen" ] ||
    fail "the window does not start with the banner:"$'\n'"$(cat screen.txt)"
grep -qxF 'quit' screen.txt || fail "the typed quit is not in the window"
pass "window text"
