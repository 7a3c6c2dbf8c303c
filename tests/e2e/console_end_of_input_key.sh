#!/usr/bin/env bash
# The end-of-input key in the real window: after Ctrl+Z, Enter the console keeps
# working, so the lines typed afterwards echo in the window and reach the game, in
# order, and nothing is sent for the key itself.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

start_window_game --dump-console screen.txt
type_line 'g_speed 600'
wait_for_call 'g_speed 600'

press ctrl+z
press Return
type_line 'cg_fov 90'
wait_for_call 'cg_fov 90'
press ctrl+z
press Return
press ctrl+z
press Return
type_line 'name after'
wait_for_call 'name after'
pass "lines typed after the end-of-input key reach the game"

quit_game
expect_calls scanned 'g_speed 600' scanned 'cg_fov 90' scanned 'name after' scanned 'quit'
grep -qxF 'cg_fov 90' screen.txt || fail "the line typed after Ctrl+Z did not echo:"$'\n'"$(cat screen.txt)"
grep -qxF 'name after' screen.txt || fail "the line typed after two Ctrl+Z did not echo"
pass "only the typed lines were sent, and they echoed"
