#!/usr/bin/env bash
# Text typed into the real window reaches the game in the system's ANSI code page
# (1252 in this prefix), as the game's own console would give it: é ü ß € as E9 FC DF
# 80, not in the console's OEM input code page (82 81 E1, and € lost). A character
# that code page lacks becomes '?'. Line editing still works on such text.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

start_window_game
# typed | expected bytes (printf %b escapes)
cases=(
    'name é ü ß €|name \xe9 \xfc \xdf \x80'
    'sv_hostname Ωmega|sv_hostname ?mega'
)
for case in "${cases[@]}"; do
    type_line "${case%%|*}"
    wait_for_call "${case#*|}"
done
# Edited before Enter: the last character taken back and replaced.
type_text 'name Zoë'
press BackSpace
type_line 'é'
wait_for_call 'name Zo\xe9'
quit_game
expect_calls scanned 'name \xe9 \xfc \xdf \x80' scanned 'sv_hostname ?mega' \
    scanned 'name Zo\xe9' scanned quit
pass "typed text reached the game in the ANSI code page"
