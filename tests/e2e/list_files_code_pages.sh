#!/usr/bin/env bash
# List files of Japanese, Chinese and Korean players, replayed in a game whose ANSI code
# page is theirs (932, 936, 949: the prefix's programs started with that locale, and
# GetACP asked first). A 598-byte Japanese line saved in 932 is cut before the lead
# byte that would end its first 511-byte piece, so both pieces are whole characters,
# and the same line saved as UTF-8 is cut the same. Short Chinese and Korean lists,
# saved in their ANSI code page and as UTF-8 without a mark, reach the game as the
# ANSI bytes, though those ANSI bytes are valid UTF-8 too. Lists of 200 Chinese,
# Japanese and Korean lines with everyday signs (a name's middle dot, degrees, a times
# sign, curly quotes), saved as UTF-8 without a mark as Notepad saves them, reach the
# game in its ANSI code page. The game's ran texts are checked byte for byte.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/code_page_lib.sh"

# The ran texts, in order, as hex, against the given files' bytes, one text each.
expect_ran_texts() {
    local file expected=""
    for file in "$@"; do
        expected+="$(od -An -v -tx1 <"$file" | tr -d ' \n')"$'\n'
    done
    [ "$(ran_commands)" == "${expected%$'\n'}" ] ||
        fail "the game ran other texts; expected:"$'\n'"${expected}ran:"$'\n'"$(ran_commands)"
}

# --- 932: "say " and 297 double-byte characters, every lead byte at an even offset, so
# the 511th byte is a lead byte whose trail would not fit.
japanese=$(printf '日本語のテスト%.0s' $(seq 42))日本語
printf 'say %s\r\nname 山田太郎\r\n' "$japanese" | iconv -f UTF-8 -t CP932 >CustomDvars1.txt
printf 'say %s\r\nname 山田太郎\r\n' "$japanese" >CustomDvars2.txt
printf 'say %s' "$japanese" | iconv -f UTF-8 -t CP932 >line.932
[ "$(wc -c <line.932)" == 598 ] || fail "the Japanese line is $(wc -c <line.932) bytes, not 598"
head -c 510 line.932 >piece1
{ tail -c +511 line.932; printf '\n'; } >piece2
printf 'name 山田太郎\n' | iconv -f UTF-8 -t CP932 >name.932
printf 'quit' >quit.txt

use_code_page 932
run_game_in_code_page 932 '!load1\n!load2\nquit\n' || fail "the game did not end by quit (932)"
expect_ran_texts piece1 piece2 name.932 piece1 piece2 name.932 quit.txt
[ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] &&
    [ "$(count_lines 'Finished Loading CustomDvars2.txt!')" == 1 ] || fail "a list did not finish (932)"
pass "932: a long Japanese line saved as ANSI or as UTF-8 is cut between whole characters"

# --- 936 and 949: a list of phrases whose ANSI bytes are valid UTF-8 as well (common
# surnames among them), and one of phrases whose ANSI bytes are not.
# code page | iconv name | phrases valid both ways | other phrases
cases=(
    '936|CP936|name 水\nsay 谢谢\nname 叶石\n|sv_hostname 北京服务器\nbind t "say 收到"\n'
    '949|CP949|name 창\nname 황호\nsay 홍\n|sv_hostname 서울 서버\nsay 안녕하세요\n'
)
for case in "${cases[@]}"; do
    IFS='|' read -r code_page iconv_name both others <<<"$case"
    printf "$both" | sed 's/$/\r/' | iconv -f UTF-8 -t "$iconv_name" >CustomDvars3.txt
    printf "$both" | sed 's/$/\r/' >CustomDvars4.txt
    printf "$others" | sed 's/$/\r/' | iconv -f UTF-8 -t "$iconv_name" >CustomDvars5.txt
    printf "$others" | sed 's/$/\r/' >CustomDvars6.txt
    iconv -f UTF-8 -t UTF-8 <CustomDvars3.txt >/dev/null 2>&1 ||
        fail "the $code_page list is not valid UTF-8 as well: not a test"
    # One file per line of each list, as the game must run it.
    rm -f both.* others.*
    printf "$both" | iconv -f UTF-8 -t "$iconv_name" | split -l 1 - both.
    printf "$others" | iconv -f UTF-8 -t "$iconv_name" | split -l 1 - others.
    use_code_page "$code_page"
    run_game_in_code_page "$code_page" '!load3\n!load4\n!load5\n!load6\nquit\n' ||
        fail "the game did not end by quit ($code_page)"
    expect_ran_texts both.* both.* others.* others.* quit.txt
    for n in 3 4 5 6; do
        [ "$(count_lines "Finished Loading CustomDvars$n.txt!")" == 1 ] ||
            fail "list $n did not finish ($code_page)"
    done
    # The ANSI list that reads both ways says once which way it went.
    [ "$(count_lines "CustomDvars3.txt could be UTF-8 or ANSI text: it was read as ANSI (a file saved with a mark is never guessed).")" == 1 ] ||
        fail "no single line says the $code_page list valid both ways was read as ANSI"
    pass "$code_page: phrases saved as ANSI and as UTF-8 without a mark reach the game as ANSI"
done

# --- 200 lines and a line with signs, saved as UTF-8 without a mark.
# code page | iconv name | line (printf format of line N) | the line with signs
cases=(
    '936|CP936|say 第%d行中文|sv_hostname 迈克尔·杰克逊 25°C ×2 “好”'
    '932|CP932|say 第%d行の日本語|sv_hostname 東京 25°C ×2 “了解”…'
    '949|CP949|say %d번째 줄 한국어|sv_hostname 마이클·잭슨 25°C ×2 “네”'
)
for case in "${cases[@]}"; do
    IFS='|' read -r code_page iconv_name line signed <<<"$case"
    { for i in $(seq 200); do printf "$line\r\n" "$i"; done; printf '%s\r\n' "$signed"; } >CustomDvars7.txt
    rm -f lines.*
    tr -d '\r' <CustomDvars7.txt | iconv -f UTF-8 -t "$iconv_name" | split -a 3 -l 1 - lines.
    [ "$(ls lines.* | wc -l)" == 201 ] || fail "the $code_page list is not 201 lines"
    use_code_page "$code_page"
    run_game_in_code_page "$code_page" '!load7\nquit\n' || fail "the game did not end by quit ($code_page)"
    expect_ran_texts lines.* quit.txt
    [ "$(count_lines 'Finished Loading CustomDvars7.txt!')" == 1 ] || fail "the list did not finish ($code_page)"
    pass "$code_page: 200 lines and everyday signs saved as UTF-8 without a mark reach the game in its code page"
done
