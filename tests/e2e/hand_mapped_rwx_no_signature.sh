#!/usr/bin/env bash
# Hand-mapped at its own base inside the scanned range with every page read-write-
# execute, in a game without the entry's signature: the module's own copy of the
# signature is then executable memory in the range, yet it is data, never the entry.
# Nothing is called, the user is told, and the game lives on.
source "$(dirname "$0")/lib.sh" "$1"

rc=0
run_standin 'g_speed 600\n!mp\ng_speed 700\nquit\n' \
    --hand-map-rwx "$(windows_path "$MODULE")" --no-signature --exit-after-ms 4000 || rc=$?
[ "$rc" == 3 ] || fail "expected the game to run until its time was up, exit code $rc"
grep -qx 'exit timeout cpu_ms=[0-9]*' game.log || fail "the game did not end normally"
[[ "$(hand_map_report)" =~ " at 10000000 (its preferred base), ".*" entry returned 1; headers=40 " ]] ||
    fail "not mapped read-write-execute inside the scanned range: $(hand_map_report)"
expect_calls
[ "$(count_lines "The game's command entry was not found: single player and multiplayer commands will not reach the game.")" == 1 ] ||
    fail "the user was not told once that the entry is missing"
[ "$(count_lines 'Command processed sucefully!')" == 3 ] || fail "lines were not acknowledged"
pass "own signature copy never taken for the entry"
