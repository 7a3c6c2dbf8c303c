#!/usr/bin/env bash
# A windowed game started from a terminal, as a player runs `wine game.exe` in a shell:
# Wine attaches it to that terminal as its console. The module must still open its own
# console window, never read or write the terminal, and the terminal must never stop
# the game: once in the foreground, once as a background job (`&`) of an interactive
# shell, which the terminal stops as soon as it reads from it. A console game keeps the
# terminal as its console, and there Ctrl+D is a character like any other.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"
command -v script >/dev/null || fail "script (util-linux) is not installed"

# An interactive shell on a pty, typed into through a fifo; what the terminal shows
# goes to terminal.raw. Its history stays in the test's folder, not the home folder.
mkfifo shell.in
HISTFILE="$GAME_DIR/shell.history" script -qfec "bash --norc --noprofile -i" terminal.raw \
    <shell.in >/dev/null 2>&1 &
SHELL_PID=$!
exec {SHELL_FD}>shell.in
trap 'exec {SHELL_FD}>&-; kill "$SHELL_PID" 2>/dev/null || true; cleanup' EXIT
shell_line() {
    echo "$1" >&"$SHELL_FD"
}
# The terminal's text without its control sequences and carriage returns.
terminal_text() {
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' terminal.raw | tr -d '\r'
}
game_command="wine '$GUI_GAME_EXE' --module '$(windows_path "$MODULE")' --exit-after-ms 90000"

# Typed lines reach the game, which ends by quit; the terminal shows nothing of the
# module's.
play_in_window() {
    find_console_window
    type_line 'g_speed 600'
    wait_for_game_log "ran 0 $(hex 'g_speed 600') lock=[0-9]*" "$1"
    type_line quit
    wait_for_game_log 'exit quit cpu_ms=[0-9]*' "$1"
    for text in "Corvel's External Console" 'Please Input' 'Command processed'; do
        terminal_text | grep -qF "$text" && fail "the module wrote to the terminal:"$'\n'"$(terminal_text)"
    done
    # The window closes with the game.
    for _ in $(seq 100); do
        [ "$(console_window_count)" == 0 ] && return 0
        sleep 0.1
    done
    fail "the console window outlived the game"
}

shell_line "cd '$GAME_DIR'"  # the player's shell is in the game's folder
shell_line "$game_command --log foreground.log"
play_in_window foreground.log
pass "in the foreground: a window of its own, typed lines reach the game, the terminal untouched"

shell_line "$game_command --log background.log &"
find_console_window
sleep 2  # a terminal stops a background job at its first read of it
shell_line 'jobs -l'
type_line 'g_speed 700'
wait_for_game_log "ran 0 $(hex 'g_speed 700') lock=[0-9]*" background.log
shell_line 'jobs -l'
sleep 1
terminal_text | grep -q 'Stopped' && fail "the terminal stopped the game:"$'\n'"$(terminal_text)"
[ "$(terminal_text | grep -c ' Running  ')" == 2 ] ||
    fail "the game is not shown running in the background:"$'\n'"$(terminal_text)"
play_in_window background.log
pass "in the background: the game keeps running and typed lines reach it"
# What the game itself prints to its console would now show in the window (Wine gives a
# process one console); started with its output sent to a file, as the README advises,
# it stays there.
shell_line "$game_command --log redirected.log --dump-console screen.txt >redirected.out 2>&1"
play_in_window redirected.log
grep -qxF '[game] g_speed changed to 600' redirected.out ||
    fail "the game's output did not reach its file:"$'\n'"$(cat redirected.out)"
[ -f screen.txt ] || fail "the game could not read its console screen"
grep -qF '[game]' screen.txt && fail "the game's output reached the window:"$'\n'"$(cat screen.txt)"
pass "with its output sent to a file, the game's lines stay there and out of the window"

# Wine's terminal console reads the terminal raw: Enter is a carriage return.
shell_line "wine '$GAME_EXE' --module '$(windows_path "$MODULE")' --log console.log --exit-after-ms 90000"
wait_for_game_log 'ready pid=[0-9]*' console.log
for _ in $(seq 300); do
    terminal_text | grep -qxF '||||||||/////| - Credits - |/////||||||||' && break
    sleep 0.1
done
printf 'g_speed 600\rab\x04cd\r\x04\rquit\r' >&"$SHELL_FD"
wait_for_game_log 'exit quit cpu_ms=[0-9]*' console.log
grep -E '^scanned ' console.log | awk '{ print $3 }' >console.calls
[ "$(cat console.calls)" == "$(for t in 'g_speed 600' 'ab\x04cd' '\x04' quit; do hex "$t"; echo; done)" ] ||
    fail "the console game's typed lines did not arrive as typed:"$'\n'"$(cat console.calls)"
terminal_text | grep -qF "Corvel's External Console For MW3" ||
    fail "the console game's module did not use the terminal:"$'\n'"$(terminal_text)"
pass "a console game keeps the terminal as its console; Ctrl+D there is a character like any other"
shell_line exit
wait "$SHELL_PID" || true
