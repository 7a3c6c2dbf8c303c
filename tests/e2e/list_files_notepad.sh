#!/usr/bin/env bash
# List files as Notepad saves them, replayed by the real module under Wine, whose ANSI
# code page is 1252: the same text saved as UTF-8 with a byte order mark, UTF-16
# ("Unicode") in both byte orders and UTF-8 without a mark reaches the game converted
# by Windows' own conversion (E9 for the e acute, 80 for the euro sign, '?' for Greek
# and CJK), without the CR; an ANSI file goes over as its bytes; a long line is cut
# into 511-byte pieces after conversion; and a Ctrl+Z ends a file, 8-bit or not.
source "$(dirname "$0")/lib.sh" "$1"

# name Zoe-diaeresis, e-acute, euro sign, alpha, a CJK character.
text='g_speed 600\r\nname Zo\xc3\xab \xc3\xa9 \xe2\x82\xac \xce\xb1 \xe4\xb8\xad\r\ncg_fov 90\r\n'
printf '\xef\xbb\xbf'"$text" >CustomDvars1.txt
{ printf '\xff\xfe'; printf "$text" | iconv -f UTF-8 -t UTF-16LE; } >CustomDvars2.txt
{ printf '\xfe\xff'; printf "$text" | iconv -f UTF-8 -t UTF-16BE; } >CustomDvars3.txt
printf "$text" >CustomDvars4.txt
# ANSI, as Notepad saves it: the same letters as 1252 bytes, and nothing converted.
printf 'name Zo\xeb \xe9 \x80\r\n' >CustomDvars5.txt
long=$(printf '\xc3\xa9%.0s' $(seq 600))
{ printf '\xff\xfe'; printf '%s\r\nname end\r\n' "$long" | iconv -f UTF-8 -t UTF-16LE; } >CustomDvars6.txt
# A Ctrl+Z ends the text: in an ANSI file as the C run-time's text mode reads it, and
# the same character in a UTF-16 file.
printf 'g_speed 1\r\n\x1ag_speed 2\r\n' >CustomDvars7.txt
{ printf '\xff\xfe'; printf 'g_speed 3\r\n\x1ag_speed 4\r\n' | iconv -f UTF-8 -t UTF-16LE; } >CustomDvars8.txt

run_game '!load1\n!load2\n!load3\n!load4\n!load5\n!load6\n!load7\n!load8\nquit\n' \
    --exit-after-ms 60000 || fail "the game did not end by quit"
calls=()
for _ in 1 2 3 4; do
    calls+=(scanned 'g_speed 600\n' scanned 'name Zo\xeb \xe9 \x80 ? ?\n' scanned 'cg_fov 90\n')
done
calls+=(scanned 'name Zo\xeb \xe9 \x80\n')
e511=$(printf '\\xe9%.0s' $(seq 511))
e89=$(printf '\\xe9%.0s' $(seq 89))
calls+=(scanned "$e511" scanned "$e89\n" scanned 'name end\n')
calls+=(scanned 'g_speed 1\n' scanned 'g_speed 3\n' scanned 'quit')
expect_calls "${calls[@]}"
for n in 1 2 3 4 5 6 7 8; do
    [ "$(count_lines "Finished Loading CustomDvars$n.txt!")" == 1 ] || fail "file $n did not finish"
done
# Only the two pieces of the long line are no command the game knows.
[ "$(cat out.txt err.txt | grep -c 'Unknown command')" == 2 ] || fail "the game was sent a command it does not know"
pass "Notepad's files send the same commands in the ANSI code page, cut after conversion"
