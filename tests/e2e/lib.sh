# Shared set-up for the end-to-end tests: a fresh Wine prefix and game folder in a
# temporary directory, a way to run the stand-in game with the module, and checks.
# Usage from a test: source lib.sh BUILD_DIR
set -euo pipefail

# The tests' own locale, whatever the user's (none, C, or one that is not UTF-8): in
# UTF-8, bash and xdotool take é as one letter, not as its two bytes, and Wine, which
# takes the prefix's code pages from the locale, gives every test the ANSI 1252 and OEM
# 437 they expect. Debian always has C.UTF-8.
export LC_ALL=C.UTF-8
unset LANGUAGE

BUILD_DIR=$(cd "$1" && pwd)
# Which build of the module: DvarConsole.dll (msvcrt) unless the test names another.
# The game is built against the same C run-time, which the two then share, as the
# module shares it with a real game.
MODULE="$BUILD_DIR/${DVARCONSOLE_MODULE:-DvarConsole.dll}"
[ -f "$MODULE" ] || { echo "FAIL: no module at $MODULE"; exit 1; }
case "$(basename "$MODULE")" in
    *-ucrt.dll) GAME_RUNTIME=-ucrt ;;
    *) GAME_RUNTIME= ;;
esac
GAME_EXE="$BUILD_DIR/standin/standin-game$GAME_RUNTIME.exe"
GUI_GAME_EXE="$BUILD_DIR/standin/standin-game-gui$GAME_RUNTIME.exe"

source "$(dirname "${BASH_SOURCE[0]}")/suite_run.sh"
E2E_RUN_DIR=$(suite_run_folder)
E2E_TMP=$(mktemp -d "$E2E_RUN_DIR/dvarconsole-e2e.XXXXXX")
# Wine runs without TMPDIR: Debian's Wine 10 crashes at every start when TMPDIR is set
# and /run/user/UID does not exist (it frees the variable's text). Its server folder
# then goes to /tmp or /run/user/UID, and the cleanup takes it away.
unset TMPDIR
export WINEPREFIX="$E2E_TMP/prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts in a fresh prefix, and no menu entries or file associations
# written into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Caches that Wine's libraries keep for the user go into the test's folder: Direct3D
# through Mesa writes its shader cache there, and fontconfig its font caches, which they
# would write into the home folder. The folder is made before any program: fontconfig
# makes a missing one itself, and when two of a fresh prefix's programs try at once, the
# one whose mkdir fails passes on to its next cache folder, ~/.fontconfig (or root's
# /var/cache/fontconfig).
export XDG_CACHE_HOME="$E2E_TMP/cache"
mkdir -p "$E2E_TMP/cache/fontconfig" "$E2E_TMP/fonts"
# fontconfig reads the system's settings, with the test's cache folder first and an
# empty font folder of the test's own: whatever cache a test's program writes elsewhere
# holds that folder's name, which the last check looks for.
cat >"$E2E_TMP/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$E2E_TMP/cache/fontconfig</cachedir>
  <dir>$E2E_TMP/fonts</dir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
FONTS
export FONTCONFIG_FILE="$E2E_TMP/fonts.conf"

# The name of the folder the prefix's server makes: server-DEV-INODE, of the prefix's
# folder (in hex), under a folder of the user's or Debian's /tmp/wine-XXXXXX.
prefix_server_folder() {
    echo "server-$(stat -c '%D' "$WINEPREFIX" 2>/dev/null)-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX" 2>/dev/null)")"
}
# The prefix's folder is made now, so that its server's folder is known, for the last
# check.
mkdir -p "$WINEPREFIX"
record_server_folder "$(prefix_server_folder)"
GAME_DIR="$E2E_TMP/game"
mkdir -p "$GAME_DIR"
cd "$GAME_DIR"

# without_wine_lines [FILE...]: the lines, but Wine's own: its "wine: " notes, and
# libwayland's complaint when Wine 10 looks for a Wayland display that a terminal
# without a desktop session has not. Exit status as grep -v's.
without_wine_lines() {
    grep -v -e '^wine: ' -e '^error: XDG_RUNTIME_DIR is invalid or not set in the environment\.$' "$@"
}

# The module's eleven banner lines, which open every session.
BANNER="Corvel's External Console For MW3
Please Input the Desired Dvar and it's value.
Example: g_speed 600 - <dvar dvarvalue>.
Use !sp for single player and !mp for multiplayer.
Current Mode is set to Single Player by default.
Use !help for a list of all available commands.
After Inputing the desired dvar press ENTER!
||||||||/////| - Credits - |/////||||||||
|||||||///| - Tasko: Coding - |///|||||||
|||||||///| - Author Corvel - |///|||||||
||||||||/////| - Credits - |/////||||||||"

source "$(dirname "${BASH_SOURCE[0]}")/prefix_processes.sh"

# stop_prefix: ends every process of this test's prefix and waits for them to go. The
# server ends them and exits; whatever is left after it (the services of a prefix whose
# server is gone: some ignore SIGTERM) is killed outright.
stop_prefix() {
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        kill -9 "$pid" 2>/dev/null || true
    done
}

# remove_server_folder: takes away the folder of the stopped prefix's server. Debian's
# Wine names it in the prefix's file "wineserver" (wine-XXXXXX under /tmp); other
# builds use server-DEV-INODE (the prefix's, in hex) under a folder of the user's.
remove_server_folder() {
    local name server
    name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || name=
    if [[ $name =~ ^wine-[A-Za-z0-9]{6}$ ]]; then
        record_server_folder "$name"
        rm -rf "/tmp/$name"
    fi
    server=$(prefix_server_folder)
    rm -rf "/tmp/.wine-$(id -u)/$server" "/run/user/$(id -u)/wine/$server"
    return 0
}

# The X server first: stop_prefix would kill it outright (it has the prefix in its
# environment), and one ended so leaves its files in /tmp.
cleanup() {
    stop_xvfb
    stop_prefix
    remove_server_folder
    [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- game output:"; cat "$GAME_DIR/out.txt" 2>/dev/null || true
    echo "--- game errors:"; cat "$GAME_DIR/err.txt" 2>/dev/null || true
    echo "--- game log:"; cat "$GAME_DIR/game.log" 2>/dev/null || true
    exit 1
}

pass() {
    echo "PASS: $*"
}

# A Unix path as Wine's Z: drive sees it.
windows_path() {
    local p=${1//\//\\}
    echo "Z:$p"
}

# Runs the console stand-in, standard input from the given text; the caller places the
# module itself (--module, --hand-map, ...). Output goes to out.txt (line ends made
# plain), the call log to game.log; returns the game's exit code.
run_standin() {
    local input=$1
    shift
    rm -f game.log
    set +e
    printf '%b' "$input" | timeout 120 wine "$GAME_EXE" --log game.log "$@" >out.raw 2>err.txt
    local rc=$?
    set -e
    # The module's streams are in text mode, so its lines end in CR LF on the pipe.
    tr -d '\r' <out.raw >out.txt
    return $rc
}

# As run_standin, with the module loaded by the game itself.
run_game() {
    local input=$1
    shift
    run_standin "$input" --module "$(windows_path "$MODULE")" "$@"
}

hex() {
    printf '%b' "$1" | od -An -v -tx1 | tr -d ' \n'
}

# The calls the game received, one "entry hex" per line.
received_calls() {
    grep -E '^(scanned|fourdeltaone) ' game.log | awk '{ print $1, $2, $3 }' || true
}

# expect_calls ENTRY TEXT [ENTRY TEXT ...]: exactly these calls, in order, each with 0
# as the first argument. TEXT takes printf %b escapes (\n, \r).
expect_calls() {
    local expected=""
    while [ $# -gt 0 ]; do
        expected+="$1 0 $(hex "$2")"$'\n'
        shift 2
    done
    local actual
    actual=$(received_calls)
    [ "$actual" == "${expected%$'\n'}" ] ||
        fail "calls differ; expected:"$'\n'"${expected}actual:"$'\n'"$actual"
}

# The module's own output: everything but the game's "[game]" lines.
module_output() {
    grep -v '^\[game\] ' out.txt || true
}

count_lines() {
    grep -cxF "$1" out.txt || true
}

# The hand mapper's report line from the game's log.
hand_map_report() {
    grep '^hand-mapped ' game.log || true
}

# --- Windowed sessions: a private X display, the windowed game started as a player
# starts it (without the module), the loader, and the module's console window.
LOADER_EXE="$BUILD_DIR/DvarConsoleLoader.exe"
# The game runs from its own folder, as a player's does; the loader's --launch starts
# it there, so its list files are those of the test.
WINDOWED_GAME="$GAME_DIR/standin-game-gui.exe"
cp "$GUI_GAME_EXE" "$WINDOWED_GAME"

# Starts an X server on a display it picks itself, and points DISPLAY at it.
start_xvfb() {
    local tool
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
    exec {XVFB_FD}<> <(:)
    # On its abstract socket only: no socket file, nor /tmp/.X11-unix made for one.
    Xvfb -displayfd "$XVFB_FD" -screen 0 1024x768x24 -nolisten tcp -nolisten unix >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r -t 20 -u "$XVFB_FD" XVFB_NUMBER || fail "Xvfb did not start"
    record_display "$XVFB_NUMBER" "$XVFB_PID"
    export DISPLAY=":$XVFB_NUMBER"
}

# Ends the X server and waits for it. One that was ended hard (kill -9 by a cleanup)
# leaves its lock file in /tmp: that is removed here.
stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        exec {XVFB_FD}>&-
        local file
        for file in $(x_leftovers "$XVFB_NUMBER" "$XVFB_PID"); do
            rm -f "$file"
        done
    fi
    XVFB_PID=""
}

# wait_for_game_log REGEX [LOG]: up to 60 s for a whole line of the game's log.
wait_for_game_log() {
    local log=${2:-game.log}
    wait_until 600 grep -qx "$1" "$log" || fail "timed out waiting for \"$1\" in $log"
}

# The game's Windows process id, from its "ready" line.
game_windows_pid() {
    sed -n 's/^ready pid=\([0-9]*\)$/\1/p' "${1:-game.log}" | head -n 1
}

# start_windowed_game LOG OUTPUT [ARGS...]: the windowed stand-in without the module,
# in the background; returns once its frame loop runs. Sets GAME_PID (the Wine process)
# and GAME_WINPID (what the loader's --pid takes).
start_windowed_game() {
    local log=$1 output=$2
    shift 2
    wine "$WINDOWED_GAME" --log "$log" "$@" >"$output" 2>/dev/null </dev/null &
    GAME_PID=$!
    wait_for_game_log 'ready pid=[0-9]*' "$log"
    GAME_WINPID=$(game_windows_pid "$log")
}

# run_loader ARGS...: the loader, its output in loader.out and loader.err; returns its
# exit code.
run_loader() {
    local rc=0
    timeout 120 wine "$LOADER_EXE" "$@" >loader.out 2>loader.err </dev/null || rc=$?
    return $rc
}

# The game has neither ended nor been ended: its process lives and it logged no end.
game_is_running() {
    kill -0 "$1" 2>/dev/null && ! grep -q '^exit ' "$2" 2>/dev/null
}

console_window_count() {
    xdotool search --name "^Corvel's Console\$" 2>/dev/null | wc -l
}

# ended_game_left_nothing WHAT: after the game's end, its console window closes within
# 10 s, the prefix's server exits within 30 s, and no process of the prefix but the X
# server is left; the first that fails, with WHAT. LEFT_RUNNING lists what was left.
ended_game_left_nothing() {
    for _ in $(seq 100); do
        [ "$(console_window_count)" == 0 ] && break
        sleep 0.1
    done
    [ "$(console_window_count)" == 0 ] || fail "$1: the console window stayed open"
    timeout 30 wineserver -w || fail "$1: the prefix's server did not exit within 30 s"
    LEFT_RUNNING=""
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        [ "$pid" == "${XVFB_PID:-}" ] ||
            LEFT_RUNNING+=" $pid:$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    [ -z "$LEFT_RUNNING" ]
}

# Waits up to 60 s for the module's console window; sets CONSOLE_WINDOW. A test's first
# game also waits for its fresh prefix to be made, which a busy machine takes over 30 s
# for.
find_console_window() {
    CONSOLE_WINDOW=""
    CONSOLE_WINDOW_CLICKED=""  # a later console's window may get the id of an earlier one
    for _ in $(seq 600); do
        CONSOLE_WINDOW=$(xdotool search --name "^Corvel's Console\$" 2>/dev/null | head -n 1 || true)
        [ -n "$CONSOLE_WINDOW" ] && return 0
        sleep 0.1
    done
    fail "no window titled \"Corvel's Console\" appeared; $(display_and_prefix_state)"
}

# What the display shows and what runs in the prefix, for a failure that waited for a
# window: the named windows, each process of the prefix with its state, and where each
# thread of the game is (the game's Windows process id from the "ready" line of a log in
# the game's folder), as Wine's debugger sees them.
display_and_prefix_state() {
    echo "the display's named windows:"
    xwininfo -root -tree 2>&1 | grep -e '"' -e 'error' | head -n 30 || true
    echo "the prefix's processes:"
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        echo "$pid $(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    pid=$(sed -n 's/^ready pid=\([0-9]*\)$/\1/p' "$GAME_DIR"/*.log 2>/dev/null | tail -n 1)
    [ -n "$pid" ] || return 0
    echo "the game's threads:"
    printf 'bt all\ndetach\nquit\n' | timeout 60 winedbg "$pid" 2>&1 |
        awk -v game="$(printf 'in process %04x ' "$pid")" \
            '/^Backtracing for thread/ { shown = index($0, game) > 0 } shown' | head -n 80 || true
}

# type_text TEXT / press KEY... / type_line TEXT: keystrokes into the console window.
# click_window WINDOW: the window raised and clicked, as a player does before typing into
# it. Once other programs' windows have opened after it, Wine gives the keyboard back to
# a window on a click, not on a focus change alone.
click_window() {
    xdotool windowraise "$1"
    xdotool mousemove --window "$1" 50 50 click 1
    sleep 0.5
    xdotool windowfocus --sync "$1"
}

# The console window opens without the focus, which stays the game's: before the first
# key into a console window it is clicked into, as a player does; after that the focus
# is given back to it before each key.
focus_console_window() {
    if [ "${CONSOLE_WINDOW_CLICKED:-}" != "$CONSOLE_WINDOW" ]; then
        click_window "$CONSOLE_WINDOW"
        CONSOLE_WINDOW_CLICKED=$CONSOLE_WINDOW
    fi
    xdotool windowfocus --sync "$CONSOLE_WINDOW"
}

# A character outside the X keymap is typed by binding a spare key to it for the
# moment: Wine rereads the keymap after that change, and a key sent before it has
# may be dropped, so each such character goes on its own, with time around it.
type_text() {
    focus_console_window
    local text=$1 run="" char
    while [ -n "$text" ]; do
        char=${text:0:1}
        text=${text:1}
        if [[ $char == [[:print:]] && $(LC_ALL=C; printf '%s' "$char" | wc -c) == 1 ]]; then
            run+=$char
            continue
        fi
        [ -z "$run" ] || xdotool type --delay 20 "$run"
        run=""
        sleep 0.2
        xdotool type --delay 150 "$char"
        sleep 0.2
    done
    [ -z "$run" ] || xdotool type --delay 20 "$run"
}
press() {
    focus_console_window
    xdotool key --delay 30 "$@"
}
type_line() {
    type_text "$1"
    press Return
}

# wait_until TRIES COMMAND...: runs COMMAND every 0.1 s until it succeeds, at most TRIES
# times. False when it never did.
wait_until() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# log_count_is LINE N: game.log holds the whole line LINE exactly N times.
log_count_is() {
    [ "$(grep -cx "$1" game.log)" == "$2" ]
}

# The texts the game's main thread ran from its queue, in order, as hex.
ran_commands() {
    grep -E '^ran ' game.log | awk '{ print $3 }' || true
}

# type_numbered_lines N: "g_speed 1" ... "g_speed N", one line each; then
# expect_numbered_lines N: each reached the entry and the frame loop once, in order.
type_numbered_lines() {
    local i
    for i in $(seq "$1"); do
        type_line "g_speed $i"
    done
}
expect_numbered_lines() {
    local i expected=""
    for i in $(seq "$1"); do
        expected+="$(hex "g_speed $i")"$'\n'
    done
    wait_for_game_log "ran 0 $(hex "g_speed $1") lock=[0-9]*"
    sleep 0.5  # a line typed twice or split would show up just after
    [ "$(received_calls | awk '{ print $3 }')" == "${expected%$'\n'}" ] ||
        fail "the entry's calls are not the $1 typed lines in order:"$'\n'"$(received_calls)"
    [ "$(ran_commands)" == "${expected%$'\n'}" ] ||
        fail "the frame loop did not run the $1 typed lines in order:"$'\n'"$(ran_commands)"
}

# quit_game: "quit" typed into the console ends the game by its own frame loop.
quit_game() {
    type_line quit
    local rc=0
    wait "$GAME_PID" || rc=$?
    [ "$rc" == 0 ] || fail "the game ended with exit code $rc after quit"
    grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "the game did not end by quit"
}

# longest_frame_gap: the game's longest time without a frame, in ms, as its log
# (game.log) gives it at the game's end; empty when it logged none.
longest_frame_gap() {
    sed -n 's/^longest frame gap ms=\([0-9]*\)$/\1/p' game.log | head -n 1
}

# The figures of one injection, for the test log: the loader's remote load time and
# the game's longest frame gap (how long its window went unanswered).
report_attach_time() {
    local load gap
    load=$(sed -n 's/.* in \([0-9]*\) ms$/\1/p' loader.out | head -n 1)
    gap=$(longest_frame_gap)
    echo "attach time ($1): remote load ${load:-?} ms, longest frame gap ${gap:-?} ms"
    grep '^slow frame ' game.log || true
}

# use_tmux: a tmux server of the test's own, ended with the test. Its socket lies in the
# test's folder, which goes with it, and is reached through this shell's descriptor of
# that folder: a socket's path is limited to 107 bytes, and the build folder may lie deep.
use_tmux() {
    mkdir "$E2E_TMP/tmux"
    exec {TMUX_FOLDER_FD}<"$E2E_TMP/tmux"
    TMUX_SOCKET="/proc/$$/fd/$TMUX_FOLDER_FD/socket"
    trap 'tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true; cleanup' EXIT
}
