#!/usr/bin/env bash
# A player types ahead during a long list (100 characters, no Enter: over 200 input
# records), then presses Ctrl+C, or Ctrl+Break: the list stops with its count however
# much waits in the input ahead of the key, and what was typed ahead stays whole and in
# order, before the keys typed after the stop, so Enter sends it as one line. The list
# waits on a map load meanwhile, so the keys are typed while it runs.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

awk 'BEGIN { for (i = 1; i <= 20000; i++) print (i == 3000 ? "map mp_hang" : "g_speed " i) }' >CustomDvars4.txt
cp CustomDvars4.txt CustomDvars6.txt
ahead=$(awk 'BEGIN { printf "sv_hostname "; for (i = 0; i < 88; i++) printf "%c", 97 + i % 26 }')
[ "${#ahead}" == 100 ] || fail "the typed-ahead text is not as meant"

start_window_game --command-buffer 16384 --frame-ms 16 --stall-ms 10000 --ran-to ran.txt \
    --dump-console screen.txt

# stop_typed_ahead LIST KEY TAIL LOADS: "!loadLIST", and during its map load the
# typed-ahead text, the key, then TAIL and Enter; waits for the map load to end (the
# LOADSth).
stop_typed_ahead() {
    type_line "!load$1"
    wait_until 300 log_count_is 'map load started' "$4" || fail "the list's map load did not start"
    type_text "$ahead"
    press "$2"
    sleep 1
    log_count_is 'map loaded' "$4" && fail "the map load ended before the test could stop the list"
    type_line "$3"
    wait_until 300 log_count_is 'map loaded' "$4" || fail "the map load did not end"
    sleep 1
    game_running || fail "$2 during the list ended the game"
}
stop_typed_ahead 4 ctrl+c ' one' 1
stop_typed_ahead 6 ctrl+Break ' two' 2
quit_game

tr -d '\r' <screen.txt >screen.plain
for list in 4 6; do
    grep -qxF "Finished Loading CustomDvars$list.txt!" screen.plain &&
        fail "the stopped list $list was reported finished"
done
sent4=$(stopped_count 4)
sent6=$(stopped_count 6)
[ -n "$sent4" ] && [ -n "$sent6" ] ||
    fail "a list was not said stopped (Ctrl+C: '$sent4', Ctrl+Break: '$sent6'):"$'\n'"$(cat screen.plain)"
{ head -n "$sent4" CustomDvars4.txt; printf '%s one' "$ahead"
  head -n "$sent6" CustomDvars6.txt; printf '%s two' "$ahead"; printf 'quit'; } >expected.txt
cmp -s ran.txt expected.txt ||
    fail "the game ran other texts than the lists' first lines and the typed-ahead lines: $(cmp ran.txt expected.txt)"$'\n'"$(tail -c 400 ran.txt)"
pass "Ctrl+C and Ctrl+Break after 100 characters typed ahead: $sent4 and $sent6 lines sent, the typed-ahead lines whole, in order, once"
