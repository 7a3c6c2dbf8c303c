#!/usr/bin/env bash
# A console that signals its break keys to the processes on it whatever input mode the
# module asked for, as a later Wine may: here processed input is turned on in the
# module's console from outside, and there Wine 10 sends a Ctrl+Break as SIGQUIT to the
# first thread of each process on the console, which ends that thread (Wine 8 drops the
# key). The game is never one of those processes: its main thread runs its frames on,
# a typed line still reaches it, a break at the prompt stops no later list, and during
# a hang a signalled Ctrl+Break or Ctrl+C stops the list. The console lives on.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

awk 'BEGIN { for (i = 1; i <= 1000; i++) print "g_gravity " i }' >CustomDvars5.txt
# "map" holds the main thread for 25 s; the 20,000 lines after it would need many frames.
awk 'BEGIN { for (i = 1; i <= 20000; i++) print (i == 3000 ? "map mp_hang" : "g_speed " i) }' >CustomDvars4.txt
cp CustomDvars4.txt CustomDvars6.txt

# The module where players keep it, in a folder whose name has spaces: the keeper's
# command line names its file.
mkdir -p "Program Files (x86)/Corvel Mods"
cp "$MODULE" "Program Files (x86)/Corvel Mods/"
MODULE="$GAME_DIR/Program Files (x86)/Corvel Mods/$(basename "$MODULE")"
start_window_game --command-buffer 16384 --frame-ms 16 --stall-ms 25000 --ran-to ran.txt \
    --dump-console screen.txt
wait_for_log 'ready pid=[0-9]*'
wine "$BUILD_DIR/fixtures/ProcessedInputSwitch.exe" "$(game_windows_pid)" ||
    fail "processed input could not be turned on in the module's console"

# The threads of the module's console keeper (a Wine thread is a task of its process):
# a break the console signals there ends one, and another takes its place.
keeper_threads() {
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        grep -qa KeepConsoleForGame "/proc/$pid/cmdline" 2>/dev/null && ls "/proc/$pid/task"
    done | sort
    return 0
}
# The game's main thread ran TEXT last (a typed line goes without a line feed).
ran_ends_with() {
    [ "$(tail -c "${#1}" ran.txt)" == "$1" ]
}

threads=$(keeper_threads)
[ -n "$threads" ] || fail "no console keeper runs: the game holds the module's console itself"
press ctrl+Break
sleep 1
press ctrl+c
sleep 1
signalled=no
[ "$(keeper_threads)" != "$threads" ] && signalled=yes
type_line 'g_gravity 0'
type_line '!load5'
{ printf 'g_gravity 0'; cat CustomDvars5.txt; } >expected.txt
wait_for_ran expected.txt "a typed line and a list after Ctrl+Break and Ctrl+C at the prompt"
pass "Ctrl+Break and Ctrl+C at the prompt (Ctrl+Break signalled: $signalled): the game runs, the next line and list arrived"

# Ctrl+Break alone during a hang: where the console signalled it, the list stops.
threads=$(keeper_threads)
type_line '!load4'
wait_for_log 'map load started'
sleep 1
press ctrl+Break
sleep 1
[ "$(keeper_threads)" != "$threads" ] && signalled=yes
type_line 'cg_fov 90'
wait_until 400 log_count_is 'map loaded' 1 || fail "the hang did not end"
wait_until 300 ran_ends_with 'cg_fov 90' || fail "the line typed after Ctrl+Break did not run"
pass "Ctrl+Break during a hang: the game went on, and a typed line reached it"

# Ctrl+C during a hang, which a console with processed input signals on every Wine.
type_line '!load6'
wait_until 300 log_count_is 'map load started' 2 || fail "the second hang did not start"
sleep 1
press ctrl+c
sleep 1
type_line 'cg_fov 80'
wait_until 400 log_count_is 'map loaded' 2 || fail "the second hang did not end"
quit_game
pass "Ctrl+C during a hang: the game went on, and ended by a typed quit"

sent4=$(stopped_count 4)
sent6=$(stopped_count 6)
if [ "$signalled" == yes ]; then
    [ -n "$sent4" ] || fail "the signalled Ctrl+Break did not stop the list:"$'\n'"$(cat screen.txt)"
fi
[ -n "$sent6" ] || fail "the signalled Ctrl+C did not stop the list:"$'\n'"$(cat screen.txt)"
for sent in $sent4 $sent6; do
    [ "$sent" -ge 3000 ] && [ "$sent" -lt 20000 ] || fail "$sent lines said sent: the list went on past the hang"
done
grep -qF 'Finished Loading CustomDvars6.txt!' screen.txt && fail "the stopped list was reported finished"
{ printf 'g_gravity 0'; cat CustomDvars5.txt
  if [ -n "$sent4" ]; then head -n "$sent4" CustomDvars4.txt; else cat CustomDvars4.txt; fi
  printf 'cg_fov 90'; head -n "$sent6" CustomDvars6.txt; printf 'cg_fov 80'; printf 'quit'; } >expected.txt
cmp -s ran.txt expected.txt || fail "the game ran other texts than the lists' lines said sent and the typed ones: $(cmp ran.txt expected.txt)"
grep -q '^overflow ' game.log && fail "the game's command buffer overflowed"
pass "Ctrl+Break signalled: $signalled; the game ran exactly the lines said sent (${sent4:-all} and $sent6) and the typed ones"
