#!/usr/bin/env bash
# A game whose main thread hangs in the middle of a list: the replay waits (nothing is
# poured into a buffer nobody runs), the console says once, in a line of its own, that
# the game is not answering, and Ctrl+C typed into the console window stops the list:
# the console says how many lines were sent, the rest are never sent, and no "Finished"
# line appears. The game is not ended by the key, and a line typed next reaches it once
# it answers again. Ctrl+C and Ctrl+Break at the prompt drop the line being typed and
# send nothing, and a list after them runs whole; Ctrl+Break during a hang stops the list as Ctrl+C does. On every Wine
# (Wine 10 ends the game's main thread on a Ctrl+Break it signals) the game runs on.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

notice="The game is loading or not answering: the list waits for it (Ctrl+C stops it)."
awk 'BEGIN { for (i = 1; i <= 1000; i++) print "g_gravity " i }' >CustomDvars5.txt  # four chunks
# The hang: "map" holds the main thread for 25 s, a stall far past the notice's
# few seconds; the 20,000 lines after it would need many frames.
awk 'BEGIN { for (i = 1; i <= 20000; i++) print (i == 3000 ? "map mp_hang" : "g_speed " i) }' >CustomDvars4.txt
cp CustomDvars4.txt CustomDvars6.txt

start_window_game --command-buffer 16384 --frame-ms 16 --stall-ms 25000 --ran-to ran.txt \
    --dump-console screen.txt

# Ctrl+C and Ctrl+Break at the prompt, also in the middle of a typed line: each drops
# the line being typed, nothing is sent, the game runs on, and the next line and list
# arrive whole, not glued to the dropped text.
type_text 'g_speed 1'
press ctrl+c ctrl+Break
type_text 'g_gravity 22'
press ctrl+Break
sleep 1
game_running || fail "Ctrl+C or Ctrl+Break at the prompt ended the game"
type_line 'g_speed 33'
type_text 'cg_fov 7'
press ctrl+c
type_line 'g_gravity 0'
type_line '!load5'
{ printf 'g_speed 33g_gravity 0'; cat CustomDvars5.txt; } >expected.txt
wait_for_ran expected.txt "typed lines and a list after Ctrl+C and Ctrl+Break at the prompt"
game_running || fail "Ctrl+C or Ctrl+Break at the prompt ended the game"
pass "Ctrl+C and Ctrl+Break at the prompt: each dropped the line being typed, the game runs, the typed lines and the next list arrived"

type_line '!load4'
wait_for_log 'map load started'
sleep 7.5  # the notice comes after five seconds without an answer
press ctrl+c
sleep 1
game_running || fail "Ctrl+C during the list ended the game"
grep -qx 'map loaded' game.log && fail "the stall ended before the test could stop the list"
type_line 'cg_fov 90'
wait_for_log 'map loaded'
sleep 1
game_running || fail "the game ended after Ctrl+C during the list"
pass "Ctrl+C during a hang: the game went on"

# Ctrl+Break during a hang stops the list as Ctrl+C does.
type_line '!load6'
wait_until 300 log_count_is 'map load started' 2 || true
sleep 1
press ctrl+Break
sleep 1
game_running || fail "Ctrl+Break during the list ended the game"
type_line 'cg_fov 80'
wait_until 400 log_count_is 'map loaded' 2 || true
sleep 1
quit_game
pass "Ctrl+Break during a hang: the game went on, and ended by a typed quit"

tr -d '\r' <screen.txt >screen.plain
[ "$(grep -cxF "$notice" screen.plain)" == 1 ] ||
    fail "the notice was said $(grep -cxF "$notice" screen.plain) times:"$'\n'"$(cat screen.plain)"
grep -qxF 'Finished Loading CustomDvars4.txt!' screen.plain && fail "the stopped list was reported finished"
grep -qxF 'Finished Loading CustomDvars5.txt!' screen.plain || fail "the short list was not reported finished"
sent=$(stopped_count 4)
[ -n "$sent" ] || fail "no line says the list was stopped:"$'\n'"$(cat screen.plain)"
[ "$sent" -ge 3000 ] && [ "$sent" -lt 20000 ] || fail "$sent lines said sent: the list went on past the stall"
pass "the notice said once, then: $sent lines sent"

sent6=$(stopped_count 6)
[ -n "$sent6" ] || fail "no line says the list stopped by Ctrl+Break was stopped:"$'\n'"$(cat screen.plain)"
grep -qxF 'Finished Loading CustomDvars6.txt!' screen.plain && fail "the list stopped by Ctrl+Break was reported finished"
[ "$sent6" -ge 3000 ] && [ "$sent6" -lt 20000 ] || fail "$sent6 lines said sent: the list went on past the stall"
pass "Ctrl+Break: $sent6 lines sent"

# What the game ran: the typed line and the short list, the first lines of each stopped
# list as the counts say, the typed lines (typed lines go without a line feed), and the
# quit.
{ printf 'g_speed 33g_gravity 0'; cat CustomDvars5.txt; head -n "$sent" CustomDvars4.txt; printf 'cg_fov 90'
  head -n "$sent6" CustomDvars6.txt; printf 'cg_fov 80'; printf 'quit'; } >expected.txt
cmp -s ran.txt expected.txt || fail "the game ran other texts than the list's first $sent lines and the typed ones: $(cmp ran.txt expected.txt)"
grep -q '^overflow ' game.log && fail "the game's command buffer overflowed"
pass "the game ran exactly the $sent and $sent6 lines said, then the typed lines once it answered again"
