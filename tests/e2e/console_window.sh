#!/usr/bin/env bash
# The real window: the GUI-subsystem stand-in under a virtual X display, where the
# module opens a console window of its own. The banner is the first text in it, a line
# typed into it reaches the game, Ctrl+C there does not end the game, and "quit" does.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
start_window_game --dump-console screen.txt
[ "$(xdotool getwindowname "$CONSOLE_WINDOW")" == "Corvel's Console" ] || fail "wrong window title"
pass "console window opened"

type_line 'g_speed 600'
wait_for_log "scanned 0 $(hex 'g_speed 600') lock=1"
pass "typed line reached the game"

# scripts/screenshot.sh asks for a picture of the window at this point, for the README.
if [ -n "${DVARCONSOLE_SCREENSHOT:-}" ]; then
    sleep 1  # the acknowledgement is printed after the game's call returns
    import -window "$CONSOLE_WINDOW" "$DVARCONSOLE_SCREENSHOT" || fail "could not take the picture"
    pass "picture of the window in $DVARCONSOLE_SCREENSHOT"
fi

press ctrl+c
sleep 1
game_running || fail "Ctrl+C ended the game"
type_line 'cg_fov 90'
wait_for_log "scanned 0 $(hex 'cg_fov 90') lock=2"
pass "Ctrl+C swallowed"

# The game ends by itself after quit (or by its own time limit, which is a failure).
quit_game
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
