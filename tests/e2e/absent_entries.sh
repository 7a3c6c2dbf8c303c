#!/usr/bin/env bash
# A game without the signature and with nothing at the Four Delta One address: the
# scan runs through all of its range (the module's own copy of the signature among
# it) without a fault, nothing is called, the user is told, and the game lives on.
# The lines of single player and multiplayer, typed or listed, are said to be not
# sent; only the Four Delta One line, which has its own notice, is acknowledged.
source "$(dirname "$0")/lib.sh" "$1"

printf 'g_speed 1\n' >CustomDvars4.txt
rc=0
run_game 'g_speed 600\n!mp\ng_speed 700\n!load4\n!4d1\ncg_fov 90\n!load4\n!sp\nquit\n' \
    --no-signature --no-fourdeltaone --exit-after-ms 4000 || rc=$?
[ "$rc" == 3 ] || fail "expected the game to run until its time was up, exit code $rc"
grep -qx 'exit timeout cpu_ms=[0-9]*' game.log || fail "the game did not end normally"
expect_calls
[ "$(count_lines "The game's command entry was not found: single player and multiplayer commands will not reach the game.")" == 1 ] ||
    fail "the user was not told once that the entry is missing"
[ "$(count_lines 'Nothing is mapped as code at the Four Delta One entry address 0x004C1030 in this game: commands in this mode are not sent (!4d1 is only for the Four Delta One variant).')" == 1 ] ||
    fail "the user was not told once that there is no Four Delta One entry"
[ "$(count_lines "Not sent: the game's command entry was not found.")" == 3 ] ||
    fail "the typed lines of single player and multiplayer were not said to be not sent"
[ "$(count_lines 'Command processed sucefully!')" == 1 ] ||
    fail "not only the Four Delta One line was acknowledged"
[ "$(count_lines "Not sent: CustomDvars4.txt (the game's command entry was not found).")" == 1 ] ||
    fail "the list was not said to be not sent"
[ "$(count_lines 'Finished Loading CustomDvars4.txt!')" == 1 ] ||
    fail "not only the list of the Four Delta One way finished"
pass "absent entries"
