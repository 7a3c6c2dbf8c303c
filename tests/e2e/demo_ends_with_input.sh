#!/usr/bin/env bash
# The demo, scripts/run.sh, run as from a fresh clone with a prefix of its own and a
# relative build folder: with input that is not a terminal, the end of that input ends
# the game by "quit" and the demo says so, display or not, in any locale; typed into a
# terminal without a locale, letters beyond ASCII arrive whole; SIGINT ends it at once;
# and afterwards none of its Wine processes runs, its server's folder is gone and the
# home folder holds nothing.
source "$(dirname "$0")/lib.sh" "$1"

root=$(cd "$(dirname "$0")/../.." && pwd)
# The demo's own files in a clone of the test's: its own prefix, build/wineprefix there,
# and its caches then lie in the test's folder.
clone="$E2E_TMP/clone"
mkdir -p "$clone/scripts" "$clone/docs/player"
cp "$root/scripts/run.sh" "$root/scripts/setup.sh" "$clone/scripts/"
cp "$root/docs/player/CustomDvars1.txt" "$clone/docs/player/"
demo_prefix="$clone/build/wineprefix"
relative_build=$(realpath --relative-to="$clone" "$BUILD_DIR")
# A home folder of the test's own, to see what the demo leaves there.
home="$E2E_TMP/home"
mkdir -p "$home"

# Whatever of the demo's prefix a failed check left running, and its server's folder.
stop_demo_prefix() {
    WINEPREFIX=$demo_prefix wineserver -k >/dev/null 2>&1 || true
    local pid
    for pid in $(prefix_processes "$demo_prefix"); do
        kill -9 "$pid" 2>/dev/null || true
    done
    WINEPREFIX=$demo_prefix remove_server_folder
}
use_tmux
trap 'tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true; stop_demo_prefix; cleanup' EXIT

END_LINE='End of input: the demo sent the game "quit".'
STARTING_LINE='Starting the game; its console reads this input, whose end ends the game.'

# demo ENV...: one session of the demo from the clone, its input this function's, the
# environment as a login shell without a locale gives it and then ENV; output in
# out.txt (line ends made plain), exit code in demo_rc.
demo() {
    rm -f "$GAME_DIR/game.log"
    demo_rc=0
    (cd "$clone" && env -u WINEPREFIX -u DISPLAY -u LANG -u LC_ALL -u LANGUAGE -u XDG_CACHE_HOME \
        HOME="$home" DVARCONSOLE_BUILD_DIR="$relative_build" "$@" \
        timeout 120 bash scripts/run.sh --log "$GAME_DIR/game.log") >out.raw 2>err.txt || demo_rc=$?
    tr -d '\r' <out.raw >out.txt
}

# The demo is over and left nothing: no process of its prefix, no server folder of it
# in the temporary folder, nothing in the home folder.
expect_nothing_left() {
    local left
    left=$(prefix_processes "$demo_prefix")
    [ -z "$left" ] || fail "processes of the demo's prefix still run after it: $left"
    local folder
    folder=$(cat "$demo_prefix/wineserver" 2>/dev/null) || folder=
    [[ $folder != wine-?????? ]] || [ ! -e "/tmp/$folder" ] ||
        fail "the demo left its server's folder /tmp/$folder"
    left=$(find "$home" -mindepth 1)
    [ -z "$left" ] || fail "the demo left in the home folder: $left"
}

# expect_ended_by_input_end TEXT...: the session ended well, by the "quit" the demo sent
# after the input's calls, given as ENTRY TEXT pairs, and said so as its last line.
expect_ended_by_input_end() {
    [ "$demo_rc" == 0 ] || fail "the demo exited with $demo_rc"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
    expect_calls "$@" scanned quit
    [ "$(tail -n 1 out.txt)" == "$END_LINE" ] || fail "the demo did not say the input's end ended it"
    grep -qxF "$STARTING_LINE" out.txt || fail "the demo did not say it reads its input"
    expect_nothing_left
}

# Piped, no display, no locale, from a relative build folder; the last line has no line
# feed and a byte beyond ASCII, which reaches the game as it is.
printf 'g_speed 600\nname caf\xe9' >input.txt
demo <input.txt
expect_ended_by_input_end scanned 'g_speed 600' scanned 'name caf\xe9'
grep -qx $'\[game\] name changed to caf\xe9' out.txt || fail "the game did not show the line's byte"
# What the demo printed, but the game's process id and time (and the first run's note
# on the prefix), for the other sessions.
printed() {
    sed -e '/^Preparing the Wine prefix /d' -e 's/pid=[0-9]*/pid=N/' -e 's/cpu_ms=[0-9]*/cpu_ms=N/' out.txt
}
grep -qx 'Preparing the Wine prefix .*' out.txt || fail "the demo made no prefix of its own"
printed >first.txt
pass "piped input without quit ends the game with the demo's quit, said; nothing left, home untouched"

# The same in every locale a user may have: the same calls and the same output.
for locale in LC_ALL=C LANG=POSIX LANG=C.UTF-8 LC_ALL=C.UTF-8 LANG=ru_RU.CP1251 LC_ALL=fr_FR.ISO-8859-1; do
    cat input.txt | demo "$locale"
    expect_ended_by_input_end scanned 'g_speed 600' scanned 'name caf\xe9'
    printed >this.txt
    cmp -s first.txt this.txt || fail "with $locale the demo printed otherwise: $(diff first.txt this.txt)"
done
pass "the same with LC_ALL=C, POSIX, UTF-8 and non-UTF-8 locales"

# Input from /dev/null and from a pipe, without and with a display: the console game
# reads it either way, and its end ends the game.
demo </dev/null
expect_ended_by_input_end
start_xvfb
demo DISPLAY="$DISPLAY" </dev/null
expect_ended_by_input_end
printf 'g_speed 700\n' | demo DISPLAY="$DISPLAY"
expect_ended_by_input_end scanned 'g_speed 700'
stop_xvfb
pass "input from /dev/null or a pipe, with a display or none, ends the game at its end"

# Typed into a terminal (a tmux pane, sending UTF-8 as terminals do) with no locale set,
# and with C: a letter beyond ASCII reaches the game in its ANSI code page (1252), not
# cut down to ASCII.
pane() {
    tmux -S "$TMUX_SOCKET" capture-pane -t typed -p 2>/dev/null || true
}
for locale in LANG= LC_ALL=C; do
    rm -f game.log demo.rc
    LC_ALL=C.UTF-8 tmux -u -S "$TMUX_SOCKET" new-session -d -s typed -x 200 -y 50 \
        "cd '$clone' && env -u LANG -u LC_ALL -u LANGUAGE -u DISPLAY -u WINEPREFIX -u XDG_CACHE_HOME \
            HOME='$home' DVARCONSOLE_BUILD_DIR='$relative_build' $locale \
            bash scripts/run.sh --log '$GAME_DIR/game.log'; echo \$? >'$GAME_DIR/demo.rc'"
    for _ in $(seq 600); do
        pane | grep -q 'After Inputing the desired dvar press ENTER!' && break
        sleep 0.1
    done
    pane | grep -q 'After Inputing the desired dvar press ENTER!' || fail "the demo in a terminal showed no banner"
    tmux -S "$TMUX_SOCKET" send-keys -t typed 'name café' Enter
    for _ in $(seq 100); do
        grep -q '^scanned ' game.log && break
        sleep 0.1
    done
    tmux -S "$TMUX_SOCKET" send-keys -t typed quit Enter
    for _ in $(seq 300); do
        [ -f demo.rc ] && break
        sleep 0.1
    done
    [ "$(cat demo.rc 2>/dev/null)" == 0 ] || fail "the demo in a terminal with $locale did not end well"
    expect_calls scanned 'name caf\xe9' scanned quit
    expect_nothing_left
done
pass "typed into a UTF-8 terminal without a locale, or in C, a letter beyond ASCII arrives whole"

# SIGINT to the demo while its input is still open ends it at once (the module keeps
# Ctrl+C from ending the game, so the demo ends the game itself), with its prefix.
# (A job started here ignores SIGINT, as any shell's background job does: the demo is
# given its default back, as it has when run in the foreground.)
exec {open_input}< <(sleep 600)
sleeper=$!
rm -f "$GAME_DIR/game.log"
(cd "$clone" && exec env -u WINEPREFIX -u DISPLAY -u LANG -u LC_ALL HOME="$home" \
    DVARCONSOLE_BUILD_DIR="$relative_build" env --default-signal=INT \
    bash scripts/run.sh --log "$GAME_DIR/game.log") <&"$open_input" >out.raw 2>err.txt &
demo_pid=$!
exec {open_input}<&-
for _ in $(seq 600); do
    grep -q 'After Inputing the desired dvar press ENTER!' out.raw && break
    sleep 0.1
done
grep -q 'After Inputing the desired dvar press ENTER!' out.raw || fail "the demo showed no banner"
kill -INT "$demo_pid"
for _ in $(seq 300); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$demo_pid" 2>/dev/null && fail "the demo did not end within 30 s of SIGINT"
demo_rc=0
wait "$demo_pid" || demo_rc=$?
kill "$sleeper" 2>/dev/null || true
tr -d '\r' <out.raw >out.txt
[ "$demo_rc" == 130 ] || fail "the interrupted demo exited with $demo_rc"
[ "$(tail -n 1 out.txt)" == 'Interrupted: the demo ends the game.' ] ||
    fail "the demo did not say it was interrupted"
! grep -q '^exit ' game.log || fail "the game ended by itself, not by the interruption"
expect_nothing_left
pass "SIGINT ends the demo and its game at once, its prefix's processes and server with it"
