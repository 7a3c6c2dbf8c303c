#!/usr/bin/env bash
# The drop-in loader as a player uses it: the windowed game in a Steam-like folder of
# its own, the proxy beside it under a system DLL's name (DVARCONSOLE_DROPIN: dinput8,
# version, d3d9 or winmm) with the module as DvarConsole.dll, and the game started with the DLL
# override Steam's launch option sets. The game imports that DLL and calls it at start.
# The console opens, typed lines reach the game and its frame loop, the game's own
# calls give what the system's DLL gives (its lookups by name of an export only
# Windows' DLL has find nothing, as with Wine's DLL alone), a game with a start-up stub
# still gets the module once its window is up, so does one whose stub drops its import
# tables, and one that loads the DLL for a moment and frees it, a folder without the
# module leaves the game alone, so does the drop-in in a program from another folder,
# and after quit nothing of the prefix is left.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

name=${DVARCONSOLE_DROPIN:?the test names the DLL: dinput8, version, d3d9 or winmm}
proxy="$BUILD_DIR/dropin/$name.dll"
[ -f "$proxy" ] || fail "no drop-in loader at $proxy"
game_exe="$BUILD_DIR/standin/standin-game-gui-dropin-$name$GAME_RUNTIME.exe"
[ -f "$game_exe" ] || fail "no stand-in that imports $name.dll at $game_exe"
override="$WINEDLLOVERRIDES;$name=n,b"

# What the game's calls give with the system's own DLLs: the game alone in a folder,
# with the same override, which then finds no native file.
plain="$E2E_TMP/plain"
mkdir -p "$plain"
cp "$game_exe" "$plain/game.exe"
rc=0
(cd "$plain" && WINEDLLOVERRIDES=$override timeout 60 wine game.exe --log game.log \
    --exit-after-ms 500 >game.out 2>&1 </dev/null) || rc=$?
[ "$rc" == 3 ] || fail "the game alone ended with exit code $rc"
system_results() {
    grep '^system ' "$1" | grep -v '^system [a-z0-9]*\.dll from ' || true
}
expected_results=$(system_results "$plain/game.log")
# Each call working as the system's DLL gives it: what the variant logs for its DLL.
declare -A WORKING=(
    [dinput8]='^system DirectInput8Create hr=0x00000000 devices hr=0x00000000 count=[1-9]'
    [version]='^system GetFileVersionInfoSizeA kernel32.dll size=[1-9][0-9]* handle=0 error=0 version=[1-9]'
    [d3d9]='^system Direct3DCreate9 created=1 adapters=[1-9]'
    [winmm]='^system timeBeginPeriod=0 timeGetTime advanced=1 timeGetDevCaps=0 min=[1-9]'
)
grep -q "${WORKING[$name]}" <<<"$expected_results" ||
    fail "$name.dll did not work for the game alone: $(cat "$plain/game.log")"
timeout 30 wineserver -w || fail "the prefix's server did not exit after the game alone"

# A game's folder as a player's looks, the drop-in copied in as the player copies it.
folder="$E2E_TMP/steamapps/common/Stand In Game"
mkdir -p "$folder"
cp "$game_exe" "$folder/iw5sp.exe"
cp "$proxy" "$folder/$name.dll"
cd "$folder"

# start_game ARGS...: the game as Steam starts it, from its folder with the override.
start_game() {
    start_program iw5sp.exe "$@"
}
start_program() {
    local program=$1
    shift
    rm -f game.log
    WINEDLLOVERRIDES=$override wine "$program" --log game.log --exit-after-ms 90000 "$@" \
        >game.out 2>&1 </dev/null &
    GAME_PID=$!
}

# The game's own calls went through the drop-in and gave what the system's DLL gave.
expect_calls_handed_on() {
    wait_for_log 'ready pid=[0-9]*'
    # Windows' file names know no case: Wine 10 names a DLL as the game's import did.
    grep -qixF "system $name.dll from $(windows_path "$folder")\\$name.dll" game.log ||
        fail "the game did not load $name.dll from its folder: $(grep '^system ' game.log)"
    [ "$(system_results game.log)" == "$expected_results" ] ||
        fail "the game's calls through the drop-in differ:"$'\n'"$(system_results game.log)"$'\n'"the system's DLL:"$'\n'"$expected_results"
}

# After quit: the console window, the server and every process of the prefix gone.
expect_nothing_left() {
    quit_game
    GAME_PID=""
    ended_game_left_nothing "$1" || fail "$1: left running:$LEFT_RUNNING"
}

# expect_ran_its_time WHO: the game started last ends by its --exit-after-ms (exit code
# 3, "exit timeout" logged), neither ended nor stopped by anything else.
expect_ran_its_time() {
    local rc=0
    wait "$GAME_PID" || rc=$?
    GAME_PID=""
    [ "$rc" == 3 ] && grep -qx 'exit timeout cpu_ms=[0-9]*' game.log ||
        fail "$1 did not run its time (exit code $rc)"
}

# 1. The module missing: the game runs on, its calls work, no console opens.
start_game --exit-after-ms 4000
expect_calls_handed_on
expect_ran_its_time "without the module the game"
[ "$(console_window_count)" == 0 ] || fail "a console window opened without the module"
timeout 30 wineserver -w || fail "the prefix's server did not exit after the game"
pass "$name.dll without the module: the game's calls handed on, nothing else"

# 2. The module beside it: the console opens, typed lines reach the game.
cp "$MODULE" "$folder/DvarConsole.dll"
start_game
find_console_window
expect_calls_handed_on
type_numbered_lines 3
expect_numbered_lines 3
pass "$name.dll: the console opened, typed lines reached the game, its calls handed on"
expect_nothing_left "$name.dll"
pass "$name.dll: after quit nothing of the prefix is left"

# 3. A start-up stub that unpacks the entry before the window opens: the module comes
# in after it, so its scan finds the entry and typed lines reach the game.
start_game --scrambled-entry 1500
find_console_window
expect_calls_handed_on
grep -qx 'entry unscrambled' game.log || fail "the game's start-up stub did not run"
type_line 'g_speed 640'
wait_for_log "ran 0 $(hex 'g_speed 640') lock=[0-9]*"
pass "$name.dll: a game with a start-up stub got the module once its window was up"
expect_nothing_left "$name.dll with a start-up stub"
pass "$name.dll with a start-up stub: after quit nothing of the prefix is left"

# 3b. A start-up stub that drops the import tables it filled the imports from: the
# drop-in's later looks at them read a page that cannot be read. The game runs on and
# gets the module (its pump was watched from the start).
start_game --import-table-gone
find_console_window
expect_calls_handed_on
grep -qx 'import table dropped' game.log || fail "the game did not drop its import table"
type_line 'g_speed 650'
wait_for_log "ran 0 $(hex 'g_speed 650') lock=[0-9]*"
sleep 1  # the drop-in's thread looks again every 100 ms until the module is in
game_running || fail "the game ended after it dropped its import table"
pass "$name.dll: a game that dropped its import table ran on and got the module"
expect_nothing_left "$name.dll with its import table dropped"

# 4. A game that loads the DLL by itself for a moment and frees it again, before the
# drop-in's thread has run: the drop-in stays, and the module comes in.
cp "$GUI_GAME_EXE" "$folder/iw5mp.exe"
start_program iw5mp.exe --module "$(windows_path "$folder")\\$name.dll" --free-after-load
find_console_window
grep -qx 'freed' game.log || fail "the game did not free $name.dll"
type_line 'g_speed 660'
wait_for_log "ran 0 $(hex 'g_speed 660') lock=[0-9]*"
pass "$name.dll loaded and freed by the game: the module came in"
expect_nothing_left "$name.dll loaded and freed by the game"

# 5. A program from another folder that loads the drop-in by its path is no game of
# that folder: it gets the calls handed on and no module.
cd "$GAME_DIR"
start_program "$WINDOWED_GAME" --module "$(windows_path "$folder")\\$name.dll" --exit-after-ms 5000
wait_for_log 'loaded'
# The module would open its window (and make its list files here) at once: the game's
# window is up already.
while game_running; do
    [ "$(console_window_count)" == 0 ] || fail "the module came into a program from another folder"
    sleep 0.2
done
expect_ran_its_time "the program from another folder"
[ ! -e CustomDvars1.txt ] || fail "the module ran in a program from another folder"
pass "$name.dll in a program from another folder: no module"
