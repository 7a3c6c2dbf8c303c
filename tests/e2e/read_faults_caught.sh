#!/usr/bin/env bash
# Reads of the scan that fault for certain: the game maps a file as code below the
# command entry, and the file is cut short before the module loads, so the view is still
# reported as readable code but every read of it faults. The game lives, the entry above
# the view is found and typed lines reach it; the faults that the module's handler
# caught are counted from Wine's own exception trace, and none fails the test.
source "$(dirname "$0")/lib.sh" "$1"

# Every exception Wine dispatches, and what each vectored handler answered.
export WINEDEBUG=-all,+seh
run_game 'g_speed 600\ncg_fov 90\nquit\n' --shrinking-view code.bin --exit-after-ms 60000 &
game=$!
wait_for_game_log 'shrinking view at [0-9A-Fa-f]* size [0-9]*, entry at [0-9A-Fa-f]*'
truncate -s 0 code.bin
rc=0
wait "$game" || rc=$?
[ "$rc" == 0 ] || fail "the game exited with $rc"
grep -qx "view's file shrank to 0 bytes" game.log || fail "the game did not see its file shrink"
grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
[ "$(module_output | head -n 11)" == "$BANNER" ] || fail "no banner"
expect_calls scanned 'g_speed 600' scanned 'cg_fov 90' scanned 'quit'

read -r view size < <(sed -n 's/^shrinking view at \([0-9A-Fa-f]*\) size \([0-9]*\), .*/\1 \2/p' game.log)
low=$((16#$view))
high=$((low + size))
# A fault is caught when, on the thread that raised it, a vectored handler answers
# EXCEPTION_CONTINUE_EXECUTION (ffffffff); the game installs none of its own.
caught=0 first="" last=""
declare -A faulting=()
while IFS= read -r line; do
    thread=${line%%:*}
    case $line in
        *"dispatch_exception code=c0000005 "*) faulting[$thread]="" ;;
        *"dispatch_exception  info[1]="*)
            address=$((16#${line##*=}))
            if [ "$address" -ge "$low" ] && [ "$address" -lt "$high" ]; then
                faulting[$thread]=$address
            fi ;;
        *"call_vectored_handlers handler at "*" returned ffffffff")
            if [ -n "${faulting[$thread]:-}" ]; then
                caught=$((caught + 1))
                [ -n "$first" ] || first=${faulting[$thread]}
                last=${faulting[$thread]}
                faulting[$thread]=""
            fi ;;
    esac
done < <(grep -E 'dispatch_exception (code=c0000005 | info\[1\]=)|call_vectored_handlers handler at .* returned' err.txt)
[ "$caught" -gt 0 ] || fail "no read of the shrunk view faulted and was caught"
printf 'read faults caught: %d, in the view %08x..%08x, at %08x first and %08x last\n' \
    "$caught" "$low" "$high" "$first" "$last"
pass "the game survives a scan whose reads fault ($caught caught) and finds the entry above"
