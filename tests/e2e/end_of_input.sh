#!/usr/bin/env bash
# Standard input that ends: the worker stops reading without spinning or making up
# lines, and the game goes on until it ends by itself. The loader freeing the module
# right after loading it must not pull the code from under the worker either.
source "$(dirname "$0")/lib.sh" "$1"

rc=0
run_game 'g_speed 600\ncg_fov 90' --free-after-load --exit-after-ms 4000 || rc=$?
[ "$rc" == 3 ] || fail "expected the game to outlive its input, exit code $rc"
grep -qx 'freed' game.log || fail "the stand-in did not free the module"
expect_calls scanned 'g_speed 600' scanned 'cg_fov 90'
[ "$(count_lines 'Command processed sucefully!')" == 2 ] || fail "acknowledged lines never typed"
cpu=$(sed -n 's/^exit timeout cpu_ms=\([0-9]*\)$/\1/p' game.log)
[ -n "$cpu" ] || fail "the game did not end normally"
# Four seconds of a spinning worker would show as seconds of CPU time.
[ "$cpu" -lt 1500 ] || fail "the game used $cpu ms of CPU in 4 s: the worker spins"
pass "end of input (cpu $cpu ms)"
