#!/usr/bin/env bash
# The module mapped by hand, as injectors that bypass the system loader place it: with
# each section's own protection, with every page read-write-execute, and relocated
# because its preferred base is taken. Each time the banner comes first, typed lines and
# a list file reach the game in order, the list files are made, and "quit" ends it.
source "$(dirname "$0")/lib.sh" "$1"

module=$(windows_path "$MODULE")
section_protections='headers=02 \.text=20 \.data=04 \.rdata=02'
every_page_rwx='headers=40( [^ =]+=40)+$'

preferred='10000000 \(its preferred base\)'
relocated='[0-9a-f]{8} \(relocated\)'

# switches | where it must land | the protections the mapper must report (regular expressions)
cases=(
    "--hand-map|$preferred|$section_protections"
    "--hand-map-rwx|$preferred|$every_page_rwx"
    "--reserve-module-base --hand-map|$relocated|$section_protections"
    "--reserve-module-base --hand-map-rwx|$relocated|$every_page_rwx"
)

for case in "${cases[@]}"; do
    IFS='|' read -r switches where protections <<<"$case"
    rm -f CustomDvars*.txt
    printf 'g_gravity 100\n' >CustomDvars1.txt
    # shellcheck disable=SC2086 # the switches are words
    run_standin 'g_speed 600\n!mp\nname Tester\n!load1\n!sp\ncg_fov 90\nquit\n' \
        $switches "$module" --exit-after-ms 60000 || fail "$switches: the game exited with $?"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "$switches: the game did not end by quit"

    report=$(hand_map_report)
    placed=" at $where, not in the module list, [1-9][0-9]* TLS callbacks run, entry returned 1; "
    [[ "$report" =~ $placed ]] ||
        fail "$switches: not mapped as asked: $report"
    [[ "$report" =~ $protections ]] || fail "$switches: wrong protections: $report"

    [ "$(module_output | head -n 11)" == "$BANNER" ] || fail "$switches: the banner is not the module's first text"
    expect_calls \
        scanned 'g_speed 600' \
        scanned 'name Tester' \
        scanned 'g_gravity 100\n' \
        scanned 'cg_fov 90' \
        scanned 'quit'
    grep -q '^\[game\] g_speed changed to 600$' out.txt || fail "$switches: the game did not apply g_speed 600"
    [ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "$switches: the replay did not finish"
    for n in 1 2 3 4 5 6 7 8 9 10; do
        [ -f "CustomDvars$n.txt" ] || fail "$switches: CustomDvars$n.txt was not created"
    done
    [ "$(cat CustomDvars1.txt)" == "g_gravity 100" ] || fail "$switches: CustomDvars1.txt was changed"
    pass "hand-mapped with $switches"
done
