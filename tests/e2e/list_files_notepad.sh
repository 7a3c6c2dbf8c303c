#!/usr/bin/env bash
# List files as Notepad saves them, replayed by the real module under Wine, where the
# files are read in text mode: CR LF line ends, a UTF-8 byte order mark, and UTF-16
# ("Unicode") in both byte orders, with letters beyond ASCII. The game receives the
# same commands from each, without the mark and without the CR.
source "$(dirname "$0")/lib.sh" "$1"

text='g_speed 600\r\nname Zo\xc3\xab\r\ncg_fov 90\r\n'
printf '\xef\xbb\xbf'"$text" >CustomDvars1.txt
{ printf '\xff\xfe'; printf "$text" | iconv -f UTF-8 -t UTF-16LE; } >CustomDvars2.txt
{ printf '\xfe\xff'; printf "$text" | iconv -f UTF-8 -t UTF-16BE; } >CustomDvars3.txt
long=$(printf 'x%.0s' $(seq 600))
{ printf '\xff\xfe'; printf '%s\r\nname end\r\n' "$long" | iconv -f UTF-8 -t UTF-16LE; } >CustomDvars4.txt

run_game '!load1\n!load2\n!load3\n!load4\nquit\n' --exit-after-ms 60000 ||
    fail "the game did not end by quit"
calls=()
for _ in 1 2 3; do
    calls+=(scanned 'g_speed 600\n' scanned 'name Zo\xc3\xab\n' scanned 'cg_fov 90\n')
done
calls+=(scanned "${long:0:511}" scanned "${long:511}\n" scanned 'name end\n' scanned 'quit')
expect_calls "${calls[@]}"
for n in 1 2 3 4; do
    [ "$(count_lines "Finished Loading CustomDvars$n.txt!")" == 1 ] || fail "file $n did not finish"
done
# Only the two pieces of the long line are no command the game knows.
[ "$(cat out.txt err.txt | grep -c 'Unknown command')" == 2 ] || fail "the game was sent a command it does not know"
pass "Notepad's UTF-8 and UTF-16 files send the same commands"
