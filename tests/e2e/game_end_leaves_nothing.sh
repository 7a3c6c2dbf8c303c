#!/usr/bin/env bash
# However the module got into the game and however the game ends (its own quit, a
# crash on its main thread, kill -9 of its Wine process, TerminateProcess from another
# program), the console window goes with the game, the prefix's Wine server exits, and
# no process of the prefix is left. Lines are typed just before each end.
source "$(dirname "$0")/lib.sh" "$1"

# A crash ends the game at once, as Wine's crash dialog would once a player closes it.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 || fail "cannot turn Wine's crash dialog off"
timeout 30 wineserver -w || fail "the prefix's server did not exit after its set-up"

# How the module gets in (launch-console: the loader starts the console stand-in, which
# has a console of its own from the start), and how the game ends. Each case has a
# display of its own, as a player's first game of a session has.
CASES=(
    "launch quit" "module quit" "pid quit" "name quit" "hand-map quit" "launch-console quit"
    "launch crash" "module crash" "launch kill" "hand-map kill" "launch terminate"
)

# The Wine process of the game (its first argument is the game's path), or nothing.
game_unix_pid() {
    local pid first
    for pid in $(prefix_processes "$WINEPREFIX"); do
        first=""
        { read -r -d '' first <"/proc/$pid/cmdline"; } 2>/dev/null || true
        [[ $first == *standin-game*.exe ]] && echo "$pid" && return 0
    done
    return 0
}

game_args=(--log game.log --exit-after-ms 120000)
module_path=$(windows_path "$MODULE")

start_case() {
    case $1 in
    module) start_windowed_game game.log game.out "${game_args[@]}" --module "$module_path" ;;
    hand-map) start_windowed_game game.log game.out "${game_args[@]}" --hand-map "$module_path" ;;
    pid | name)
        start_windowed_game game.log game.out "${game_args[@]}"
        local target=$GAME_WINPID
        [ "$1" == name ] && target=standin-game-gui.exe
        run_loader --dll "$module_path" "--$1" "$target" ||
            fail "$1: the loader failed: $(cat loader.out loader.err)"
        ;;
    launch | launch-console)
        local game=$WINDOWED_GAME
        if [ "$1" == launch-console ]; then
            game="$GAME_DIR/standin-game.exe"
            cp "$GAME_EXE" "$game"
        fi
        run_loader --dll "$module_path" --launch "$(windows_path "$game")" "${game_args[@]}" ||
            fail "$1: the loader failed: $(cat loader.err)"
        wait_for_game_log 'ready pid=[0-9]*'
        GAME_WINPID=$(game_windows_pid)
        ;;
    esac
}

end_case() {
    local unix_pid=$2
    case $1 in
    quit | crash) type_line "$1" ;;
    kill) kill -9 "$unix_pid" ;;
    terminate)
        wine taskkill /f /pid "$GAME_WINPID" >taskkill.out 2>&1 ||
            fail "taskkill failed: $(cat taskkill.out)"
        ;;
    esac
}

# Running, as opposed to gone or ended and not yet reaped (a game this shell started).
process_runs() {
    local state=""
    { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null || return 1
    [ "$state" != Z ]
}

# No window, no server, no process of the prefix: each within a bound.
expect_nothing_left() {
    local what=$1 unix_pid=$2
    for _ in $(seq 300); do
        process_runs "$unix_pid" || break
        sleep 0.1
    done
    process_runs "$unix_pid" && fail "$what: the game did not end"
    [ -z "${GAME_PID:-}" ] || wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    ended_game_left_nothing "$what" ||
        fail "$what: left running:$LEFT_RUNNING"$'\n'"$(cat game.out loader.err 2>/dev/null | grep -i 'wineserver' || true)"
}

for entry in "${CASES[@]}"; do
    read -r way end <<<"$entry"
    rm -f game.log game.out loader.out loader.err
    GAME_PID=""
    start_xvfb
    start_case "$way"
    unix_pid=$(game_unix_pid)
    [ -n "$unix_pid" ] || fail "$entry: no Wine process of the game"
    find_console_window
    click_window "$CONSOLE_WINDOW"
    type_numbered_lines 5
    expect_numbered_lines 5
    end_case "$end" "$unix_pid"
    expect_nothing_left "$entry" "$unix_pid"
    [ "$end" != quit ] || grep -qx 'exit quit cpu_ms=[0-9]*' game.log || fail "$entry: no quit"
    [ "$end" != crash ] || grep -qx 'crash' game.log || fail "$entry: no crash"
    stop_xvfb
    pass "$entry: the console window, the server and every process of the prefix went"
done
