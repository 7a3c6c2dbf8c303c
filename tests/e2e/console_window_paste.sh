#!/usr/bin/env bash
# Lines copied from an editor (CR LF line ends) and pasted into the console window with
# its menu (right click, Edit, Paste), as a player pastes a few binds: each pasted line
# reaches the game once and in order, in the ANSI code page, and none of their line ends
# makes an empty command. A last line without a line end waits to be edited, and goes
# with Enter.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

start_window_game
printf 'g_speed 5\r\nname Zo\xc3\xab\r\ncg_fov 80' >pasted.txt
wine "$BUILD_DIR/fixtures/ClipboardText.exe" "$(windows_path "$GAME_DIR/pasted.txt")" ||
    fail "the text could not be put on the clipboard"

click_window "$CONSOLE_WINDOW"
xdotool mousemove --window "$CONSOLE_WINDOW" 60 60 click 3
sleep 1
xdotool key e
sleep 0.5
xdotool key p
wait_for_call 'name Zo\xeb'
type_text '0'
press Return
wait_for_call 'cg_fov 800'
quit_game
expect_calls scanned 'g_speed 5' scanned 'name Zo\xeb' scanned 'cg_fov 800' scanned quit
pass "pasted lines reached the game each once, in order, and no line end made an empty command"
