#!/usr/bin/env bash
# The demo as a newcomer runs it, piped and with no display: scripts/run.sh fills the
# game's folder with the example list only where the list is missing or empty, "!load1"
# then shows the list's lines running, and the game's "[game]" lines and the module's
# own share the output, piped or in a terminal, without splitting each other mid-line.
source "$(dirname "$0")/lib.sh" "$1"
use_tmux

root=$(cd "$(dirname "$0")/../.." && pwd)
example="$root/docs/player/CustomDvars1.txt"
export DVARCONSOLE_BUILD_DIR="$BUILD_DIR" DVARCONSOLE_GAME_DIR="$GAME_DIR"

# run_demo [INPUT_COMMAND]: one piped session of the demo, its input from the command
# ("!load1", "quit" unless given); its output, line ends made plain, in out.txt.
run_demo() {
    rm -f game.log
    local rc=0
    "${@:-demo_input}" | env -u DISPLAY timeout 180 bash "$root/scripts/run.sh" \
        --log game.log --exit-after-ms 60000 >out.raw 2>err.txt || rc=$?
    tr -d '\r' <out.raw >out.txt
    [ "$rc" == 0 ] || fail "the demo exited with $rc"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the demo's game did not end by quit"
}

demo_input() {
    printf '!load1\nquit\n'
}

# expect_whole_game_lines FILE: the game's lines are exactly its own forms.
expect_whole_game_lines() {
    local line
    while IFS= read -r line; do
        case "$line" in
            '[game] stand-in game: entry '*', Four Delta One entry '*) ;;
            '[game] ready pid='[0-9]*) ;;
            '[game] '[a-z_]*' changed to '[0-9]*) ;;
            '[game] quit') ;;
            '[game] exit quit cpu_ms='[0-9]*) ;;
            *'[game]'*) fail "a split [game] line: '$line'" ;;
        esac
    done <"$1"
}

# Every line is whole: the game's lines are exactly its own forms, and every other line
# is the module's or the script's own, so neither side's text sits inside the other's.
expect_whole_lines() {
    expect_whole_game_lines out.txt
    local others
    others=$(grep -v '^\[game\] ' out.txt | grep -vxF "$BANNER" |
        grep -vx 'Preparing the Wine prefix .*' | grep -vxF 'Starting the game; its console reads this input, whose end ends the game.' |
        grep -vxF -e 'Loading Custom Dvar 1 List!' -e 'Finished Loading CustomDvars1.txt!' \
            -e 'Command processed sucefully!' || true)
    [ -z "$others" ] || fail "lines that are neither the game's nor the module's whole: $others"
}

# A missing list and an empty one (as the module itself leaves a missing one) get the
# example; the list replays, each of its lines run by the game.
for state in missing empty; do
    rm -f CustomDvars1.txt
    [ "$state" == empty ] && : >CustomDvars1.txt
    run_demo
    cmp -s CustomDvars1.txt "$example" || fail "the $state list was not given the example"
    expect_calls scanned 'g_speed 600\n' scanned 'g_gravity 400\n' scanned 'cg_fov 90\n' scanned 'quit'
    for ran in 'g_speed changed to 600' 'g_gravity changed to 400' 'cg_fov changed to 90'; do
        [ "$(count_lines "[game] $ran")" == 1 ] || fail "the demo's output lacks '[game] $ran'"
    done
    [ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "the list did not finish"
    expect_whole_lines
    pass "a list that is $state gets the example, and !load1 shows its lines running, each line whole"
done

# A list the player has written is theirs: kept as it is, and replayed.
printf 'g_speed 321\r\n' >CustomDvars1.txt
run_demo
[ "$(cat CustomDvars1.txt)" == $'g_speed 321\r' ] || fail "the player's list was changed"
expect_calls scanned 'g_speed 321\n' scanned 'quit'
[ "$(count_lines '[game] g_speed changed to 321')" == 1 ] || fail "the player's list did not run"
expect_whole_lines
pass "a player's own list is kept and replayed"

# Typed lines coming in over many frames: the module acknowledges each as it comes while
# the game's frames print what they ran, both at once on the one output.
typed_over_frames() {
    local i
    for i in $(seq 300); do
        echo "g_speed $i"
        sleep 0.005
    done
    echo quit
}
run_demo typed_over_frames
[ "$(grep -c '^\[game\] g_speed changed to ' out.txt)" == 300 ] || fail "not every typed line ran"
[ "$(count_lines 'Command processed sucefully!')" == 301 ] || fail "not every typed line was acknowledged"
expect_whole_lines
pass "300 typed lines and their acknowledgements, each line whole"

# In a terminal (a tmux pane), as the demo is mostly run: there the game's lines and
# the module's meet on the console, the banner among the game's first lines.
pane() {
    tmux -S "$TMUX_SOCKET" capture-pane -t demo -p -J -S - | sed 's/ *$//'
}
wait_for_pane() {
    for _ in $(seq 300); do
        pane | grep -qxF "$1" && return 0
        sleep 0.1
    done
    fail "the terminal never showed '$1': $(pane)"
}
rm -f demo.rc game.log CustomDvars1.txt
tmux -S "$TMUX_SOCKET" new-session -d -s demo -x 200 -y 150 \
    "cd '$GAME_DIR' && env -u DISPLAY bash '$root/scripts/run.sh' --log game.log --exit-after-ms 60000 2>demo.err; echo \$? >demo.rc; sleep 600"
wait_for_pane 'After Inputing the desired dvar press ENTER!'
tmux -S "$TMUX_SOCKET" send-keys -t demo '!load1' Enter
wait_for_pane '[game] cg_fov changed to 90'
# Typed as a player types: the next line once the game has run the last.
for i in $(seq 20); do
    tmux -S "$TMUX_SOCKET" send-keys -t demo "g_speed $i" Enter
    wait_for_pane "[game] g_speed changed to $i"
done
# Wine's console gives the terminal its screen back at the end: read it before.
pane >pane.txt
tmux -S "$TMUX_SOCKET" send-keys -t demo quit Enter
for _ in $(seq 300); do
    [ -f demo.rc ] && break
    sleep 0.1
done
[ "$(cat demo.rc 2>/dev/null)" == 0 ] ||
    fail "the demo in a terminal did not end well: $(cat demo.err 2>/dev/null)"
while IFS= read -r banner_line; do
    grep -qxF "$banner_line" pane.txt || fail "the banner line '$banner_line' is not whole: $(cat pane.txt)"
done <<<"$BANNER"
# The game's first lines meet the banner. (Lines the game prints while the console waits
# for a typed line are drawn over by the line typed next: that is the console's own line
# editing, not a split write, so for those only the calls are checked.)
for first in '\[game\] stand-in game: entry [0-9a-f]*, Four Delta One entry [0-9a-f]*' \
    '\[game\] ready pid=[0-9]*'; do
    grep -qx "$first" pane.txt || fail "the game's first line '$first' is not whole: $(cat pane.txt)"
done
expected=(scanned 'g_speed 600\n' scanned 'g_gravity 400\n' scanned 'cg_fov 90\n')
for i in $(seq 20); do expected+=(scanned "g_speed $i"); done
expect_calls "${expected[@]}" scanned quit
pass "in a terminal, the banner and the game's first lines whole, the list and typed lines run"
