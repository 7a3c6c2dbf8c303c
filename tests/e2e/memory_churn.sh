#!/usr/bin/env bash
# A game thread keeps freeing and allocating executable memory that the scan crosses
# before it reaches the command entry, from before the module loads until the game
# ends: the game lives, the banner shows and typed lines reach the entry. Several runs,
# since whether a read meets freed memory depends on timing.
source "$(dirname "$0")/lib.sh" "$1"

runs=5
for run in $(seq 1 $runs); do
    rc=0
    run_game 'g_speed 600\ncg_fov 90\nquit\n' --churn --exit-after-ms 60000 || rc=$?
    [ "$rc" == 0 ] || fail "run $run: the game exited with $rc"
    grep -q '^\[game\] memory churn running below the entry' out.txt ||
        fail "run $run: the churn did not start"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "run $run: the game did not end by quit"
    [ "$(module_output | head -n 11)" == "$BANNER" ] || fail "run $run: no banner"
    expect_calls scanned 'g_speed 600' scanned 'cg_fov 90' scanned 'quit'
    grep -q '^\[game\] g_speed changed to 600$' out.txt || fail "run $run: g_speed was not applied"
    cycles=$(sed -n 's/^churn cycles=//p' game.log)
    [ -n "$cycles" ] && [ "$cycles" -gt 0 ] || fail "run $run: the churn did not cycle"
    echo "run $run: churn cycles $cycles"
done
pass "the game survives $runs scans across churning memory"
