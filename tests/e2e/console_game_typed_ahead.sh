#!/usr/bin/env bash
# A console game started in a terminal, typed into as a player does who does not wait:
# Wine's console host takes the terminal only once its input is first asked for, and
# until then the terminal echoes the keys itself and makes Enter a line feed. Lines
# typed before the game has even started reach it, each once and in order, none glued
# to the next; a line typed once the module has the console (its list files are there)
# is the console's to edit and echo, while the banner may still be on its way.
source "$(dirname "$0")/lib.sh" "$1"
use_tmux

pane() {
    tmux -S "$TMUX_SOCKET" capture-pane -t game -p -J -S - | sed 's/ *$//'
}

# The shell sleeps before it starts the game: what is typed meanwhile waits in the
# terminal, typed ahead.
tmux -S "$TMUX_SOCKET" new-session -d -s game -x 150 -y 50 \
    "cd '$GAME_DIR' && sleep 2 && wine '$GAME_EXE' --module '$(windows_path "$MODULE")' --log game.log --exit-after-ms 90000 2>err.txt; sleep 600"
tmux -S "$TMUX_SOCKET" send-keys -t game 'g_speed 1' Enter 'g_speed 2' Enter

# The module makes its list files once it has the console, before its banner: the
# line goes at once after, looked for every 10 ms.
for _ in $(seq 6000); do
    [ -e CustomDvars10.txt ] && break
    sleep 0.01
done
[ -e CustomDvars10.txt ] || fail "the module made no list files"
tmux -S "$TMUX_SOCKET" send-keys -t game 'g_speed 3' Enter
wait_for_game_log "ran 0 $(hex 'g_speed 3') lock=[0-9]*"
[ "$(pane | grep -cxF 'g_speed 3')" == 1 ] ||
    fail "the line typed once the module had the console was not echoed once: $(pane)"
tmux -S "$TMUX_SOCKET" send-keys -t game quit Enter
wait_for_game_log 'exit quit cpu_ms=[0-9]*'
expect_calls scanned 'g_speed 1' scanned 'g_speed 2' scanned 'g_speed 3' scanned quit
pass "lines typed ahead and at once reach the game, each once and in order"
