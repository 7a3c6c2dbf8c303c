#!/usr/bin/env bash
# The game shares its C run-time with the module (msvcrt, or ucrtbase in the Universal
# CRT variant). Its own prints, through that run-time's stdout and stderr, must still
# go where the game sent them once the module has opened its console, and the console
# window must show only the module's texts and what the player typed.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

start_window_game --dump-console screen.txt
typed=('g_speed 600' 'g_speed' 'bogus')
for line in "${typed[@]}"; do
    type_line "$line"
    wait_for_call "$line"
done
quit_game
tr -d '\r' <out.raw >out.txt
tr -d '\r' <err.txt >errors.txt

# The game's standard output: its lines from before the module's load to its end, in
# order, and nothing of the module's.
expected_output='\[game\] stand-in game: entry .*
\[game\] ready pid=[0-9]*
\[game\] g_speed changed to 600
\[game\] "g_speed" is "600"
\[game\] quit
\[game\] exit quit cpu_ms=[0-9]*'
[[ "$(cat out.txt)" =~ ^$expected_output$ ]] ||
    fail "the game's standard output is not its own lines in order:"$'\n'"$(cat out.txt)"
grep -qxF '[game] Unknown command "bogus"' errors.txt ||
    fail "the game's error line did not reach its standard error:"$'\n'"$(cat errors.txt)"
grep -qF "Corvel's" out.txt errors.txt && fail "the module's banner reached the game's output"
grep -qF 'Command processed' out.txt errors.txt && fail "the module's lines reached the game's output"
pass "the game's lines went to its own standard output and error"

expected_screen="$BANNER"
for line in "${typed[@]}" quit; do
    expected_screen+=$'\n'"$line"$'\n'"Command processed sucefully!"
done
[ "$(sed '/^$/d' screen.txt)" == "$expected_screen" ] ||
    fail "the window shows more than the module's texts and the typed lines:"$'\n'"$(cat screen.txt)"
pass "the window shows only the module's texts and the typed lines"
