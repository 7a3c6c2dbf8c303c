#!/usr/bin/env bash
# Ctrl+C typed into the console window while a list file is still being read, before
# any of it is sent: the list stops, nothing of it reaches the game, the console says
# that no line was sent and not "Finished", and the game goes on: a line typed next
# reaches it. The file is 1.5 GB, streamed, so the read that tells its encoding takes
# seconds under Wine; the key comes a second after "!load1".
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

head -c 1500000000 <(yes 'g_speed 1') >CustomDvars1.txt
[ "$(stat -c %s CustomDvars1.txt)" == 1500000000 ] || fail "the list file was not made"
start_window_game --command-buffer 16384 --frame-ms 16 --ran-to ran.txt --dump-console screen.txt
type_line '!load1'
sleep 1
# ran.txt has what the frames ran, flushed after each frame: empty while the file is
# still being read.
[ -s ran.txt ] && fail "the list was read before Ctrl+C could be pressed: not a test"
press ctrl+c
sleep 1
game_running || fail "Ctrl+C during the read ended the game"
# The read goes on for a few seconds more had the key been lost: the list's first
# chunk would follow then.
sleep 8
type_line 'cg_fov 90'
wait_until 100 grep -q 'cg_fov 90' ran.txt || true
quit_game
rm -f CustomDvars1.txt

tr -d '\r' <screen.txt >screen.plain
grep -qxF 'Stopped loading CustomDvars1.txt: 0 lines were sent, the rest were not.' screen.plain ||
    fail "no line says the list was stopped with no line sent:"$'\n'"$(tail -5 screen.plain)"
grep -qF 'Finished Loading CustomDvars1.txt!' screen.plain && fail "the stopped list was reported finished"
{ printf 'cg_fov 90'; printf 'quit'; } >expected.txt
cmp -s ran.txt expected.txt ||
    fail "the game ran $(wc -c <ran.txt) bytes, not just the typed lines: $(head -c 40 ran.txt)"
pass "Ctrl+C during a long read: the list stopped with nothing sent, and the game went on"
