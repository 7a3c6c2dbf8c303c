#!/usr/bin/env bash
# The drop-in's log beside it, DvarConsole-drop-in.log, as a player reads it when the
# console did not open: made anew at each start, it names the game and the name the
# drop-in was loaded as, then the outcome: the module loaded, no module beside it, no
# window within the limit (the game's window never shown), or the load's error code.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

name=winmm
game_exe="$BUILD_DIR/standin/standin-game-gui-dropin-$name$GAME_RUNTIME.exe"
folder="$E2E_TMP/steamapps/common/Stand In Game"
mkdir -p "$folder"
cp "$game_exe" "$folder/iw5sp.exe"
cp "$BUILD_DIR/dropin/$name.dll" "$folder/"
cd "$folder"
log=DvarConsole-drop-in.log
winfolder=$(windows_path "$folder")

# run_game MS [ARGS...]: the game as Steam starts it, for MS ms; it must run its time.
run_game() {
    local ms=$1
    shift
    rm -f game.log
    local rc=0
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$name=n,b" timeout 60 wine iw5sp.exe --log game.log \
        --exit-after-ms "$ms" "$@" >game.out 2>&1 </dev/null || rc=$?
    [ "$rc" == 3 ] || fail "the game ended with exit code $rc; the drop-in's log: $(cat $log)"
}

# expect_log OUTCOME: the log is this start's alone: its heading, the game, the name,
# and the outcome (a regex of the line after its time), nothing else.
expect_log() {
    [ -f "$log" ] || fail "no $log beside the drop-in"
    local lines
    lines=$(tr -d '\r' <"$log")
    [ "$(wc -l <<<"$lines")" == 4 ] || fail "the log is not one start's four lines: $lines"
    grep -qx 'DvarConsole drop-in log, made anew at each start of the game.' <<<"$lines" ||
        fail "the log has no heading: $lines"
    grep -qixF "game: $winfolder\\iw5sp.exe" <<<"$(cut -d' ' -f2- <<<"$lines")" ||
        fail "the log does not name the game: $lines"
    grep -qixF "loaded as: $winfolder\\$name.dll" <<<"$(cut -d' ' -f2- <<<"$lines")" ||
        fail "the log does not name the drop-in: $lines"
    tail -n 1 <<<"$lines" | grep -qx "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9] $1" ||
        fail "the log's outcome is not \"$1\": $lines"
}

# 1. No module beside it.
run_game 3000
expect_log "no module beside it; nothing loaded: $(sed 's/[\\.]/\\&/g' <<<"$winfolder")\\\\DvarConsole\\.dll"
pass "no module: the log says so"

# 2. The module beside it: loaded once the window was up, and the console opened.
cp "$MODULE" DvarConsole.dll
rm -f game.log
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$name=n,b" wine iw5sp.exe --log game.log \
    --exit-after-ms 90000 >game.out 2>&1 </dev/null &
GAME_PID=$!
find_console_window
expect_log "module loaded: .*\\\\DvarConsole\\.dll"
quit_game
GAME_PID=""
ended_game_left_nothing "the game with the module" || fail "left running:$LEFT_RUNNING"
[ -e CustomDvars1.txt ] || fail "the module made no list files in the game's folder"
pass "the module loaded: the log says so"

# 3. A game that never shows its window, with the limit cut short: no module, the
# game runs on.
# The module makes its list files in the game's folder as it starts: none may come.
rm -f CustomDvars*.txt
DVARCONSOLE_DROPIN_WINDOW_LIMIT_MS=2000 run_game 5000 --hidden-window
expect_log "the game showed no window within 2 s; not loaded: .*\\\\DvarConsole\\.dll"
ls CustomDvars*.txt >/dev/null 2>&1 && fail "the module came into a game that showed no window"
pass "no window within the limit: the log says so, no module"

# 4. A module that is no DLL: the load's error code (ERROR_BAD_EXE_FORMAT).
echo "not a DLL" >DvarConsole.dll
run_game 4000
expect_log "the module could not be loaded (error 193): .*\\\\DvarConsole\\.dll"
pass "a module that cannot load: the log gives the error code"
