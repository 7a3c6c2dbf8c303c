#!/usr/bin/env bash
# The game's standard handles stay the game's to its very end: a DLL of the game's own
# that writes to its standard output in its detach notification, after the module's
# detach, still gets its line into the file the game's output was sent to. In a console
# game (whose console the module never made) and in a windowed one (whose console the
# module made itself); and in a console game started from a terminal, whose output is
# that terminal.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
command -v script >/dev/null || fail "script (util-linux) is not installed"

WRITER=$(windows_path "$BUILD_DIR/standin/DetachWriter.dll")
DETACH_LINE="[game] detach writer: the line of the game's DLL at its end"

# expect_detach_line OUTPUT ERRORS WHAT: the line arrived once, as the game's last.
expect_detach_line() {
    local output=$1 errors=$2 what=$3
    [ "$(tr -d '\r' <"$output" | grep -cxF "$DETACH_LINE")" == 1 ] ||
        fail "$what: the game's DLL lost its line at the end:"$'\n'"$(cat "$output" "$errors")"
    [ "$(tr -d '\r' <"$output" | tail -n 1)" == "$DETACH_LINE" ] ||
        fail "$what: the game's DLL's line is not its last:"$'\n'"$(cat "$output")"
}

run_game 'g_speed 600\nquit\n' --detach-writer "$WRITER" || fail "the console game failed"
grep -qxF '[game] g_speed changed to 600' out.txt || fail "the console game did not run the line"
expect_detach_line out.raw err.txt "console game"
pass "console game: its DLL's last line reached its output file"

rm -f game.log
# On a terminal of its own (script's pty), the game ends by its time limit. What the
# terminal showed, without its control sequences.
script -qfec "wine '$GAME_EXE' --module '$(windows_path "$MODULE")' --detach-writer '$WRITER' --log game.log --exit-after-ms 3000" \
    terminal.raw </dev/null >/dev/null 2>&1 || true
grep -qx 'exit timeout cpu_ms=[0-9]*' game.log || fail "the console game in a terminal did not run to its end"
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' terminal.raw | tr -d '\r' | grep -qF "$DETACH_LINE" ||
    fail "console game in a terminal: the game's DLL lost its line at the end:"$'\n'"$(cat -v terminal.raw)"
pass "console game in a terminal: its DLL's last line reached the terminal"

start_window_game --detach-writer "$WRITER"
type_line 'g_speed 700'
wait_for_call 'g_speed 700'
quit_game
expect_detach_line out.raw err.txt "windowed game"
pass "windowed game: its DLL's last line reached its output file"
