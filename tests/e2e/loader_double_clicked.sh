#!/usr/bin/env bash
# The loader double-clicked: started as Explorer starts it, from a windowed program, in a
# console window of its own. It says what it waits for, loads the game started after
# it, and keeps its window open after its last line until a key is pressed (a modifier
# key alone does not count, Ctrl+C does); its exit code is kept, a failure's too. A
# game's executable dropped on its icon (its path the only argument) is installed, and
# the window waits for a key too. Started the same way with its input from NUL, hidden
# by a launcher (SW_HIDE, or CREATE_NO_WINDOW), or run in a terminal (a tmux pane:
# Wine's console there has the loader alone in it too), or from a command prompt, it
# ends at once, as a script needs, also after Ctrl+C.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
use_tmux
cp "$GUI_GAME_EXE" "$GAME_DIR/iw5mp.exe"
loader=$(windows_path "$LOADER_EXE")
missing=$(windows_path "$GAME_DIR/missing.dll")
missing_line="error: cannot open the DLL $missing (error 2)"
press_line="Press a key to close this window."
waiting="waiting for iw5sp.exe or iw5mp.exe to start; start the game now (Ctrl+C stops the waiting)"

# double_click RESULT [--output FILE] PROGRAM [ARGUMENTS...]: the program started by the
# windowed launcher in a console of its own, in the background; sets LOADER_WINPID.
double_click() {
    local result=$1
    shift
    rm -f "$result"
    wine "$BUILD_DIR/fixtures/NewConsoleLauncher.exe" "$(windows_path "$GAME_DIR/$result")" \
        "$@" >/dev/null 2>&1 </dev/null &
    for _ in $(seq 300); do
        LOADER_WINPID=$(sed -n 's/^started \([0-9]*\)$/\1/p' "$result" 2>/dev/null || true)
        [ -n "$LOADER_WINPID" ] && return 0
        sleep 0.1
    done
    fail "the launcher did not start the loader: $(cat "$result" 2>/dev/null || true)"
}

# The loader's exit code once it has ended, or "running".
loader_exit() {
    sed -n 's/^exit \([0-9]*\)$/\1/p' "$1" | grep . || echo running
}

# What the loader's console window shows, its blank lines at the end dropped; nothing
# while the window cannot be read (it is still being made).
loader_screen() {
    rm -f screen.txt
    wine "$BUILD_DIR/fixtures/ConsoleScreenReader.exe" "$LOADER_WINPID" \
        "$(windows_path "$GAME_DIR/screen.txt")" >/dev/null 2>&1 </dev/null || return 0
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' screen.txt
}

# Up to 60 s for the loader's window to be titled as one that waits for a key. The
# loader tells whether it is alone in its console by the console's process list, which
# the screen reader joins while it reads: it reads only before the loader's end or after.
wait_for_key_title() {
    for _ in $(seq 600); do
        xdotool search --name '^DvarConsoleLoader: press a key to close this window$' \
            >/dev/null 2>&1 && return 0
        [ "$(loader_exit "$1")" == running ] || break
        sleep 0.1
    done
    fail "the loader's window was not titled for a key; the loader: $(loader_exit "$1")"
}

# wait_for_screen_line LINE: up to 60 s for that whole line in the loader's window.
wait_for_screen_line() {
    for _ in $(seq 120); do
        loader_screen | grep -qxF "$1" && return 0
        sleep 0.5
    done
    fail "the loader's window did not show \"$1\"; it shows:"$'\n'"$(loader_screen)"
}

# press_in_loader_window KEY: a key pressed in the loader's own console window, clicked
# first as a player does: with the game's windows opened after it, focus alone leaves
# Wine's keyboard input with them.
press_in_loader_window() {
    local window
    window=$(xdotool search --name '^DvarConsoleLoader: press a key' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || fail "the loader has no console window"
    click_window "$window"
    xdotool key "$1"
}

# expect_ends_with RESULT CODE: the loader has ended, or does within 10 s, with that code.
expect_ends_with() {
    for _ in $(seq 100); do
        [ "$(loader_exit "$1")" != running ] && break
        sleep 0.1
    done
    [ "$(loader_exit "$1")" == "$2" ] ||
        fail "the loader's exit code: $(loader_exit "$1"), not $2"
}

# The window stays open after the last line, and a modifier key alone leaves it open.
expect_kept_open() {
    sleep 2
    [ "$(loader_exit "$1")" == running ] || fail "the window closed without a key"
    press_in_loader_window shift
    sleep 1
    [ "$(loader_exit "$1")" == running ] || fail "Shift alone closed the window"
}

double_click a.result "$loader"
wait_for_screen_line "$waiting"
wine "$GAME_DIR/iw5mp.exe" --log game.log --exit-after-ms 150000 >out.txt 2>/dev/null </dev/null &
GAME_PID=$!
wait_for_key_title a.result
game=$(game_windows_pid)
expected="$waiting
iw5mp.exe (pid $game) started; the module goes in once its window is open (at most 60 s)
DvarConsole.dll loaded into iw5mp.exe (pid $game) in MS ms
$press_line"
[ "$(loader_screen | sed 's/ in [0-9]* ms$/ in MS ms/')" == "$expected" ] ||
    fail "the loader's window shows:"$'\n'"$(loader_screen)"$'\n'"not:"$'\n'"$expected"
expect_kept_open a.result
# Ctrl+C closes it too, also after the waiting, whose Ctrl+C handler stays in place.
press_in_loader_window ctrl+c
expect_ends_with a.result 0
find_console_window
click_window "$CONSOLE_WINDOW"
type_line 'g_speed 600'
wait_for_game_log "ran 0 $(hex 'g_speed 600') lock=1"
quit_game
pass "double-clicked: waited, loaded the game started after it, open until a key (Ctrl+C), exit code 0"

double_click b.result "$loader" --dll "$missing"
wait_for_key_title b.result
[ "$(loader_screen)" == "$missing_line"$'\n'"$press_line" ] ||
    fail "the loader's window shows:"$'\n'"$(loader_screen)"
expect_kept_open b.result
press_in_loader_window Return
expect_ends_with b.result 6
pass "double-clicked: a failure's line stays until a key, exit code 6 kept"

double_click c.result --output "$(windows_path "$GAME_DIR/c.out")" "$loader" --dll "$missing"
expect_ends_with c.result 6
[ "$(tr -d '\r' <c.out | without_wine_lines)" == "$missing_line" ] ||
    fail "with its input from NUL the loader wrote:"$'\n'"$(cat c.out)"
pass "in a window of its own with its input from NUL: ends at once"

# A command prompt's window, as a script double-clicked in Explorer opens: the prompt
# shares the console and keeps it open itself.
double_click d.result 'C:\windows\system32\cmd.exe' /c "$loader" --dll "$missing"
expect_ends_with d.result 6
pass "from a command prompt in a window of its own: ends at once"

# A launcher that starts the loader hidden: nobody could press the key.
for how in --hidden --no-window; do
    double_click e.result "$how" "$loader" --dll "$missing"
    expect_ends_with e.result 6
    pass "started $how by a launcher: ends at once, exit code 6 kept"
done

# A game dropped on the loader's icon: installed, the window open until a key.
mkdir "$GAME_DIR/dropped"
cp "$BUILD_DIR/fixtures/imports-d3d9-version.exe" "$GAME_DIR/dropped/game.exe"
# The game imports d3d9.dll and version.dll: the first that this build has a drop-in for.
name=version.dll
[ -f "$BUILD_DIR/dropin/d3d9.dll" ] && name=d3d9.dll
double_click f.result "$loader" "$(windows_path "$GAME_DIR/dropped/game.exe")"
wait_for_key_title f.result
expected="DvarConsole.dll and $name are now beside game.exe in $(windows_path "$GAME_DIR/dropped/")
Start the game as usual: the console opens once the game's window is up.
Under Wine, Proton and on the Steam Deck the game takes $name
only with this launch option (Steam: the game's Properties, Launch Options;
single player and multiplayer each have their own):
WINEDLLOVERRIDES=\"${name%.dll}=n,b\" %command%
$press_line"
[ "$(loader_screen)" == "$expected" ] ||
    fail "the loader's window shows:"$'\n'"$(loader_screen)"$'\n'"not:"$'\n'"$expected"
expect_kept_open f.result
press_in_loader_window Return
expect_ends_with f.result 0
[ "$(cd "$GAME_DIR/dropped" && ls)" == "$(printf '%s\n' DvarConsole.dll game.exe $name | sort)" ] ||
    fail "the dropped game's folder holds: $(ls "$GAME_DIR/dropped")"
pass "a game dropped on the icon: installed, open until a key"

# in_terminal NAME ARGS...: the loader run in a tmux pane of its own; NAME.rc gets its
# exit code. The pane is wide enough for a line naming a file deep in a long build path,
# so that no line of the loader's wraps.
in_terminal() {
    local name=$1 command
    shift
    command=$(printf ' %q' wine "$LOADER_EXE" "$@")
    rm -f "$name.rc"
    tmux -S "$TMUX_SOCKET" new-session -d -s "$name" -x 1000 -y 10 \
        "cd '$GAME_DIR' &&$command; echo \$? >$name.rc; sleep 600"
}
# What the pane shows, its blank lines at the end and the terminal's echo of Ctrl+C
# dropped.
pane() {
    tmux -S "$TMUX_SOCKET" capture-pane -t "$1" -p | without_wine_lines | sed 's/^\^C//' |
        sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
# expect_terminal_end NAME CODE TEXT: the pane's loader ended within 10 s with that code,
# and the pane shows exactly that text.
expect_terminal_end() {
    for _ in $(seq 100); do
        [ -f "$1.rc" ] && break
        sleep 0.1
    done
    [ -f "$1.rc" ] || fail "in a terminal the loader did not end:"$'\n'"$(pane "$1")"
    [ "$(cat "$1.rc")" == "$2" ] || fail "in a terminal: exit code $(cat "$1.rc"), not $2"
    [ "$(pane "$1")" == "$3" ] ||
        fail "the terminal shows:"$'\n'"$(pane "$1")"$'\n'"not:"$'\n'"$3"
}

in_terminal failing --dll "$missing"
expect_terminal_end failing 6 "$missing_line"
pass "in a terminal: a failure ends at once"

in_terminal stopped
for _ in $(seq 300); do
    pane stopped | grep -qxF "$waiting" && break
    sleep 0.1
done
pane stopped | grep -qxF "$waiting" || fail "the terminal shows:"$'\n'"$(pane stopped)"
tmux -S "$TMUX_SOCKET" send-keys -t stopped C-c
expect_terminal_end stopped 14 "$waiting
stopped by Ctrl+C while waiting for iw5sp.exe or iw5mp.exe to start; nothing was loaded"
pass "in a terminal: no arguments, Ctrl+C ends the waiting and the loader at once"
