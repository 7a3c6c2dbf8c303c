#!/usr/bin/env bash
# Lines copied from an editor (CR LF line ends) and pasted into the console window with
# its menu (right click, Edit, Paste), as a player pastes a few binds: each pasted line
# reaches the game once and in order, in the ANSI code page, and none of their line ends
# makes an empty command. A last line without a line end waits to be edited, and goes
# with Enter. The same paste during a list (held up by a map load) goes once the list
# has ended: each line once, no empty command between them.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

# A list of 600 lines, more than a chunk, whose second line holds the game's frames
# for 6 s, so the replay waits while the paste comes.
awk 'BEGIN { for (i = 1; i <= 600; i++) print (i == 2 ? "map mp_stall" : "g_speed " i) }' >CustomDvars3.txt
start_window_game --stall-ms 6000 --dump-console screen.txt
printf 'g_speed 5\r\nname Zo\xc3\xab\r\ncg_fov 80' >pasted.txt
wine "$BUILD_DIR/fixtures/ClipboardText.exe" "$(windows_path "$GAME_DIR/pasted.txt")" ||
    fail "the text could not be put on the clipboard"

# Right click into the console window, Edit, Paste, as a player pastes.
paste_from_menu() {
    click_window "$CONSOLE_WINDOW"
    xdotool mousemove --window "$CONSOLE_WINDOW" 60 60 click 3
    sleep 1
    xdotool key e
    sleep 0.5
    xdotool key p
}
paste_from_menu
wait_for_call 'name Zo\xeb'
type_text '0'
press Return
wait_for_call 'cg_fov 800'

type_line '!load3'
wait_for_log 'map load started'
paste_from_menu
sleep 1
grep -qx 'map loaded' game.log && fail "the map load ended before the paste: not a test"
wait_for_log 'map loaded'
pasted_twice() {
    [ "$(received_calls | grep -c " $(hex 'name Zo\xeb')\$")" == 2 ]
}
wait_until 300 pasted_twice || fail "the pasted line did not reach the game after the list"
sleep 1
type_text '1'
press Return
wait_for_call 'cg_fov 801'
quit_game
calls=(scanned 'g_speed 5' scanned 'name Zo\xeb' scanned 'cg_fov 800')
while IFS= read -r line; do
    calls+=(scanned "$line\n")
done <CustomDvars3.txt
calls+=(scanned 'g_speed 5' scanned 'name Zo\xeb' scanned 'cg_fov 801' scanned quit)
expect_calls "${calls[@]}"
acks=$(tr -d '\r' <screen.txt | grep -cxF 'Command processed sucefully!' || true)
[ "$acks" == 7 ] || fail "$acks acknowledgements for the 7 typed and pasted lines:"$'\n'"$(tr -d '\r' <screen.txt | tail -20)"
pass "pasted lines, at the prompt and during a list, reached the game each once, in order, and no line end made an empty command"
