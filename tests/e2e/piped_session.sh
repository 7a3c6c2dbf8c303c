#!/usr/bin/env bash
# One session in the console stand-in with standard input from a pipe: the banner,
# typed lines and modes, list files made at attach and replayed (LF and CRLF), decoy
# signatures passed over, and "quit".
source "$(dirname "$0")/lib.sh" "$1"

printf 'g_speed 300\n' >CustomDvars1.txt
printf 'g_gravity 100\r\ncg_fov 80\r\n' >CustomDvars2.txt
printf '' >CustomDvars3.txt

input='g_speed 600\n'
input+='!mp\nname Tester\n'
input+='!load1\n'
input+='!4d1\ncg_fov 90\n!load2\n'
input+='!sp\n\n'
input+='!about\n!help\n!load3\n!load7\n'
input+='g_speed\nquit\n'
run_game "$input" --decoys --exit-after-ms 60000 || fail "the game exited with $?"
grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"

[ "$(module_output | head -n 11)" == "$BANNER" ] || fail "the banner is not the module's first text"
pass "banner first"

# Typed lines arrive without their line break; list lines with theirs, minus the CR.
expect_calls \
    scanned 'g_speed 600' \
    scanned 'name Tester' \
    scanned 'g_speed 300\n' \
    fourdeltaone 'cg_fov 90' \
    fourdeltaone 'g_gravity 100\n' \
    fourdeltaone 'cg_fov 80\n' \
    scanned 'g_speed' \
    scanned 'quit'
pass "calls and modes"

grep -q '^\[game\] g_speed changed to 600$' out.txt || fail "the game did not apply g_speed 600"
grep -q '^\[game\] "g_speed" is "300"$' out.txt || fail "the list file's g_speed did not apply"

for n in 1 2 3 4 5 6 7 8 9 10; do
    [ -f "CustomDvars$n.txt" ] || fail "CustomDvars$n.txt was not created"
done
[ "$(cat CustomDvars1.txt)" == "g_speed 300" ] || fail "CustomDvars1.txt was changed"
[ "$(hex "$(cat CustomDvars2.txt; echo x)")" == "$(hex 'g_gravity 100\r\ncg_fov 80\r\nx')" ] ||
    fail "CustomDvars2.txt was changed"
[ ! -s CustomDvars7.txt ] || fail "a created list file is not empty"
pass "list files"

for line in 'Type changed to Multiplayer!' 'Type changed to Four Delta One!' \
    'Type changed to Single Player!' 'Loading Custom Dvar 1 List!' \
    'Finished Loading CustomDvars1.txt!' 'Finished Loading CustomDvars2.txt!' \
    'Finished Loading CustomDvars3.txt!' 'Credits: Tasko, Author: Corvel, Mirrowen!' \
    '!about - shows credits and information about the tool.'; do
    [ "$(count_lines "$line")" == 1 ] || fail "expected once: $line"
done
[ "$(count_lines 'Loading Custom Dvar 7 List!')" == 1 ] || fail "!load7 did not announce itself"
[ "$(count_lines 'Finished Loading CustomDvars7.txt!')" == 1 ] || fail "!load7 did not finish"
# One acknowledgement per line that went the game's way, the empty line included.
[ "$(count_lines 'Command processed sucefully!')" == 6 ] || fail "wrong number of acknowledgements"
pass "messages"
