#!/usr/bin/env bash
# The drop-in's log beside it, DvarConsole-drop-in.log, as a player reads it when the
# console did not open: made anew at each start, it names the game and the name the
# drop-in was loaded as, then the outcome: the module loaded, no module beside it, no
# window within the limit (the game's window never shown, or no call of its pump seen),
# the load's error code, every drop-in in one game (one log), or the module in the
# game already from another file.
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
expect_log "the game called its message pump but showed no window within 2 s; not loaded: .*\\\\DvarConsole\\.dll"
ls CustomDvars*.txt >/dev/null 2>&1 && fail "the module came into a game that showed no window"
pass "no window within the limit: the log says so, no module"

# 3b. A game whose window is up at once but whose pump the drop-in never sees: it took
# PeekMessageW by name before it loaded the drop-in (d3d9.dll, by its own call). The
# log says no pump call came, not that no window came.
mkdir aside
mv iw5sp.exe winmm.dll aside/
cp "$BUILD_DIR/standin/standin-game-gui-pump-lookup$GAME_RUNTIME.exe" iw5sp.exe
cp "$BUILD_DIR/dropin/d3d9.dll" .
name=d3d9
DVARCONSOLE_DROPIN_WINDOW_LIMIT_MS=2000 run_game 5000 --module "$winfolder\\d3d9.dll"
grep -qx loaded game.log || fail "the game did not load d3d9.dll itself"
expect_log "no call of the game's message pump came through the drop-in within 2 s, so its window was not looked for; not loaded: .*\\\\DvarConsole\\.dll"
ls CustomDvars*.txt >/dev/null 2>&1 && fail "the module came in though no pump call was seen"
pass "a window up but no pump call seen: the log says what the drop-in saw"
rm d3d9.dll
name=winmm
mv -f aside/iw5sp.exe aside/winmm.dll .
rmdir aside

# 4. A module that is no DLL: the load's error code (ERROR_BAD_EXE_FORMAT).
echo "not a DLL" >DvarConsole.dll
run_game 4000
expect_log "the module could not be loaded (error 193): .*\\\\DvarConsole\\.dll"
pass "a module that cannot load: the log gives the error code"

# 5. All of drop-in/ copied beside the game, as a player may: the game loads winmm.dll
# by its import and d3d9.dll by its own call (Wine's window library may load
# version.dll too). One log, made by the first of them, which loads the module; each
# later one says there that it stands aside, and none says later that no window came.
cp "$MODULE" DvarConsole.dll
for dll in d3d9 winmm dinput8 version; do
    cp "$BUILD_DIR/dropin/$dll.dll" .
done
rm -f game.log
rc=0
DVARCONSOLE_DROPIN_WINDOW_LIMIT_MS=2000 \
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;d3d9,winmm,dinput8,version=n,b" timeout 60 \
    wine iw5sp.exe --log game.log --exit-after-ms 5000 --module "$winfolder\\d3d9.dll" \
    >game.out 2>&1 </dev/null || rc=$?
[ "$rc" == 3 ] || fail "the game with every drop-in ended with exit code $rc: $(cat $log)"
grep -qx loaded game.log || fail "the game did not load d3d9.dll itself"
lines=$(tr -d '\r' <"$log" | cut -d' ' -f2-)
[ "$(head -n 1 "$log" | tr -d '\r')" == 'DvarConsole drop-in log, made anew at each start of the game.' ] ||
    fail "the log does not start with its heading: $lines"
[ "$(grep -c '^loaded as: ' <<<"$lines")" == 1 ] || fail "the log names no single drop-in that loaded: $lines"
first=$(sed -n 's/^loaded as: //p' <<<"$lines")
aside=$(sed -n 's/^another of our drop-ins, standing aside for the one loaded first: //p' <<<"$lines")
for dll in winmm d3d9; do
    grep -qixF "$winfolder\\$dll.dll" <<<"$first"$'\n'"$aside" ||
        fail "the log does not name $dll.dll, which the game loaded: $lines"
done
grep -qixF "$first" <<<"$aside" && fail "the first drop-in is also said to stand aside: $lines"
[ "$(grep -c '^module loaded: ' <<<"$lines")" == 1 ] || fail "the module is not said to be loaded once: $lines"
tail -n 1 <<<"$lines" | grep -q '^module loaded: ' || fail "the log goes on after the module's load: $lines"
pass "every drop-in in one game: one log, the first one loaded the module, the others stood aside"

# 6. The module in the game already from another file (as the loader's --launch puts
# its own copy in) before the drop-in looks: the log says so and names that copy, and
# the copy beside the drop-in is not loaded.
rm -f winmm.dll dinput8.dll version.dll
mkdir -p "$E2E_TMP/loader"
cp "$MODULE" "$E2E_TMP/loader/DvarConsole.dll"
cp "$GUI_GAME_EXE" iw5mp.exe
rm -f game.log
rc=0
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;d3d9=n,b" timeout 60 wine iw5mp.exe --log game.log \
    --exit-after-ms 5000 --module "$(windows_path "$E2E_TMP/loader")\\DvarConsole.dll" \
    --module2 "$winfolder\\d3d9.dll" >game.out 2>&1 </dev/null || rc=$?
[ "$rc" == 3 ] || fail "the game with the loader's copy ended with exit code $rc: $(cat $log)"
lines=$(tr -d '\r' <"$log" | cut -d' ' -f2-)
tail -n 1 <<<"$lines" | grep -qixF "the module is in the game already, not loaded again: $(windows_path "$E2E_TMP/loader")\\DvarConsole.dll" ||
    fail "the log does not name the copy in the game: $lines"
pass "the module in the game already from another file: the log names that copy"
