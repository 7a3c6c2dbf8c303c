#!/usr/bin/env bash
# A second copy of the module in a game that has one already, mapped by hand from the
# same file or loaded from another path: only the first runs a console, so there is one
# banner, and 20 typed lines give exactly 20 calls, in order, none split or glued.
source "$(dirname "$0")/lib.sh" "$1"

module=$(windows_path "$MODULE")
cp "$MODULE" "$GAME_DIR/SecondCopy.dll"
second=$(windows_path "$GAME_DIR/SecondCopy.dll")

input=""
expected=()
for i in $(seq 1 20); do
    input+="g_speed $((600 + i))\n"
    expected+=(scanned "g_speed $((600 + i))")
done
input+='quit\n'
expected+=(scanned quit)

for second_copy in "--hand-map $module" "--module2 $second"; do
    # shellcheck disable=SC2086 # the switch and its path are two words
    run_standin "$input" --module "$module" $second_copy --exit-after-ms 60000 ||
        fail "$second_copy: the game exited with $?"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "$second_copy: the game did not end by quit"
    if [[ "$second_copy" == --hand-map* ]]; then
        # Wherever the system put the first copy (Wine 10 and Windows move it from its
        # preferred base), the second is mapped and its entry has run.
        [[ "$(hand_map_report)" =~ ", not in the module list, ".*" entry returned 1; " ]] ||
            fail "the second copy was not mapped: $(hand_map_report)"
    fi
    grep -q '^\[game\] could not load' out.txt err.txt && fail "$second_copy: a copy did not load"
    [ "$(count_lines "Corvel's External Console For MW3")" == 1 ] || fail "$second_copy: more than one banner"
    [ "$(module_output | head -n 11)" == "$BANNER" ] || fail "$second_copy: the banner is not the first text"
    expect_calls "${expected[@]}"
    [ "$(count_lines 'Command processed sucefully!')" == 21 ] || fail "$second_copy: wrong number of acknowledgements"
    pass "one console with a second copy by $second_copy"
done
