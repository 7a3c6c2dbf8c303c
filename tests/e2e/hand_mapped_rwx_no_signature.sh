#!/usr/bin/env bash
# A module hand-mapped with every page read-write-execute inside the scanned range, in
# a game without the entry's signature: the module's copy of the signature is then
# executable memory in the range, yet it is data, never the entry. Twice: the only copy,
# at its own base, and an idle second copy beside one loaded by the system. Nothing is
# called, the user is told once, each line is said not to be sent, and the game lives on.
source "$(dirname "$0")/lib.sh" "$1"

module=$(windows_path "$MODULE")
for placing in "--hand-map-rwx $module" "--module $module --hand-map-rwx $module"; do
    rc=0
    # shellcheck disable=SC2086 # switches and paths are words
    run_standin 'g_speed 600\n!mp\ng_speed 700\nquit\n' $placing --no-signature --exit-after-ms 6000 || rc=$?
    [ "$rc" == 3 ] || fail "$placing: expected the game to run until its time was up, exit code $rc"
    grep -qx 'exit timeout cpu_ms=[0-9]*' game.log || fail "$placing: the game did not end normally"
    report=$(hand_map_report)
    [[ "$report" =~ " at "([0-9a-f]{8})" ".*" entry returned 1; headers=40 " ]] ||
        fail "$placing: not mapped read-write-execute: $report"
    base=$((16#${BASH_REMATCH[1]}))
    ((base >= 0x00400000 && base < 0x10400000)) || fail "$placing: mapped outside the scanned range: $report"
    expect_calls
    [ "$(count_lines "The game's command entry was not found: single player and multiplayer commands will not reach the game.")" == 1 ] ||
        fail "$placing: the user was not told once that the entry is missing"
    [ "$(count_lines "Not sent: the game's command entry was not found.")" == 3 ] ||
        fail "$placing: the three lines were not each said to be not sent"
    [ "$(count_lines 'Command processed sucefully!')" == 0 ] || fail "$placing: a line that reached nothing was acknowledged"
    pass "own signature copy never taken for the entry: $placing"
done
