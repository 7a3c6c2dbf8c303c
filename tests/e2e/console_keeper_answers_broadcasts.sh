#!/usr/bin/env bash
# A broadcast never waits on the module's console keeper. Under Wine the keeper is
# rundll32, whose first thread owns windows (its hidden window, an IME window): a
# program in the game's prefix that sends every window a message (SendMessageTimeout to
# HWND_BROADCAST, as a program announcing a changed setting does) waits for each one's
# answer, up to its time limit each. Broadcasts go out from the game's start, while the
# keeper makes its console, and on after the window is up, plain and abort-if-hung
# (which skips only a window that has not answered for seconds): none may take its
# limit, which a single window that does not answer costs.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

broadcast_limit_ms=4000
broadcast() {
    wine "$BUILD_DIR/fixtures/BroadcastTime.exe" "$1" "$broadcast_limit_ms" </dev/null | tr -d '\r'
}
keeper_runs() {
    local pid
    for pid in $(prefix_processes "$WINEPREFIX"); do
        grep -qa KeepConsoleForGame "/proc/$pid/cmdline" 2>/dev/null && return 0
    done
    return 1
}

# The prefix made and its server up first, so that the broadcasts start with the game.
wineboot -i >/dev/null 2>&1
wine "$GUI_GAME_EXE" --module "$(windows_path "$MODULE")" --log game.log \
    --exit-after-ms 90000 >out.raw 2>err.txt </dev/null &
GAME_PID=$!
times=()
record() {
    local how=$1 ms
    ms=$(broadcast "$how")
    [[ $ms =~ ^[0-9]+$ ]] || fail "the broadcast fixture gave no time: $ms"
    times+=("$how:$ms")
    [ "$ms" -lt "$broadcast_limit_ms" ] ||
        fail "a broadcast ($how) took $ms ms, a window's full limit ($phase): a window did not answer; so far: ${times[*]}"
}
phase="while the console opened"
for _ in $(seq 300); do
    [ "$(console_window_count)" == 0 ] || break
    game_running || fail "the game ended before its console opened"
    record abort-if-hung
done
find_console_window
keeper_runs || fail "no console keeper runs: the game holds the module's console itself"
phase="with the console open"
for _ in $(seq 4); do
    record abort-if-hung
    record normal
done
type_line 'g_speed 600'
wait_for_call 'g_speed 600'
# Past the few seconds after which a window that has not answered counts as hung.
sleep 6
phase="after the keeper's first seconds"
record normal
record abort-if-hung
pass "no broadcast waited for a window's limit: ${times[*]}"
quit_game
