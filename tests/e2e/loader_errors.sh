#!/usr/bin/env bash
# Every failure of the loader, one row each: its exit code and its one line on the
# error output. Two windowed games of the same name run throughout and must still be
# running after every row; at the end the module still loads into one and works.
source "$(dirname "$0")/lib.sh" "$1"
start_xvfb
start_windowed_game game.log out.txt --exit-after-ms 200000
first_pid=$GAME_PID first=$GAME_WINPID
start_windowed_game other.log other.txt --exit-after-ms 200000
second_pid=$GAME_PID second=$GAME_WINPID

# A copy of a 32-bit image marked as a 64-bit one (machine x64, PE32+ optional header).
make_64bit_copy() {
    cp "$1" "$2"
    local pe
    pe=$(od -An -tu4 -j 60 -N 4 "$2" | tr -d ' ')
    printf '\x64\x86' | dd of="$2" bs=1 seek=$((pe + 4)) conv=notrunc status=none
    printf '\x0b\x02' | dd of="$2" bs=1 seek=$((pe + 24)) conv=notrunc status=none
}
make_64bit_copy "$MODULE" DvarConsole64.dll
make_64bit_copy "$WINDOWED_GAME" game64.exe
# Copies whose machine is 32-bit x86 but whose optional header is a 64-bit one.
cp "$MODULE" odd-optional.dll
cp "$WINDOWED_GAME" odd-optional.exe
for file in odd-optional.dll odd-optional.exe; do
    printf '\x0b\x02' | dd of="$file" bs=1 seek=$(($(od -An -tu4 -j 60 -N 4 "$file" | tr -d ' ') + 24)) \
        conv=notrunc status=none
done
odd_dll=$(windows_path "$GAME_DIR/odd-optional.dll")
odd_game=$(windows_path "$GAME_DIR/odd-optional.exe")
printf 'g_speed 600\n' >notes.txt
dll64=$(windows_path "$GAME_DIR/DvarConsole64.dll")
game64=$(windows_path "$GAME_DIR/game64.exe")
notes=$(windows_path "$GAME_DIR/notes.txt")
program=$(windows_path "$WINDOWED_GAME")
missing=$(windows_path "$GAME_DIR/missing.dll")
refusing=$(windows_path "$BUILD_DIR/fixtures/RefusingModule.dll")
usage="(see DvarConsoleLoader --help)"
ids="$first, $second"
[ "$first" -lt "$second" ] || ids="$second, $first"

# exit code | the error line | the loader's arguments
cases=(
    "1|error: unknown option $usage|--inject $first"
    "1|error: the process id must be a positive number $usage|--pid 12x"
    "1|error: the process id must be a positive number $usage|--pid 99999999999"
    "1|error: the process id must be a positive number $usage|--pid 4294967296"
    "1|error: the process id must be a positive number $usage|--pid +$first"
    "1|error: the process id must be a positive number $usage|--pid 0"
    "1|error: the timeout must be a number of seconds from 1 to 86400 $usage|--timeout 0 --wait standin-game-gui.exe"
    "1|error: --timeout is for --wait and --launch $usage|--timeout 5 --pid $first"
    "1|error: a game is needed after the option $usage|--wait"
    "1|error: a game is needed after the option $usage|--name"
    "2|error: no running process has id 999999|--pid 999999"
    "2|error: no running process is named nosuch.exe|--name nosuch.exe"
    "3|error: 2 processes are named standin-game-gui.exe (ids $ids); choose one with --pid|--name standin-game-gui.exe"
    "1|error: one game at a time: several files were given $usage|$program $notes"
    "5|error: $game64 is not a 32-bit game (machine 0x8664)|--launch $game64"
    "11|error: $odd_game is a broken program file (its optional header is not a 32-bit program's)|--launch $odd_game"
    "11|error: $dll64 is a DLL, not a program|--launch $dll64"
    "7|error: $odd_dll is a broken DLL file (its optional header is not a 32-bit DLL's)|--pid $first $odd_dll"
    "6|error: cannot open the DLL $missing (error 2)|--pid $first $missing"
    "6|error: cannot open the DLL $missing (error 2)|--dll $missing"
    "7|error: $dll64 is not a 32-bit x86 DLL (machine 0x8664)|--pid $first $dll64"
    "7|error: $program is a program, not a DLL|--pid $first $program"
    "7|error: $notes is not a Windows DLL|--name standin-game-gui.exe $notes"
    "8|error: standin-game-gui.exe (pid $first) could not load $refusing|--pid $first $refusing"
    "11|error: cannot open the game $(windows_path "$GAME_DIR/nosuch.exe") (error 2)|--launch $(windows_path "$GAME_DIR/nosuch.exe")"
)
for row in "${cases[@]}"; do
    IFS='|' read -r code message arguments <<<"$row"
    read -r -a words <<<"$arguments"
    rc=0
    run_loader "${words[@]}" || rc=$?
    [ "$rc" == "$code" ] ||
        fail "DvarConsoleLoader $arguments: exit code $rc, not $code: $(cat loader.out loader.err)"
    [ "$(without_wine_lines loader.err)" == "$message" ] ||
        fail "DvarConsoleLoader $arguments said:"$'\n'"$(cat loader.err)"$'\n'"not:"$'\n'"$message"
    [ ! -s loader.out ] || fail "DvarConsoleLoader $arguments wrote: $(cat loader.out)"
    game_is_running "$first_pid" game.log && game_is_running "$second_pid" other.log ||
        fail "a game ended after: DvarConsoleLoader $arguments"
    pass "exit code $code: $message"
done
[ "$(grep -c '^ready ' game.log)" == 1 ] || fail "the game was started again"
[ "$(console_window_count)" == 0 ] || fail "a failed load opened a console window"

rc=0
run_loader --help || rc=$?
[ "$rc" == 0 ] && grep -q '^   9  the module is already loaded' loader.out &&
    grep -q '^  12  the game ended' loader.out || fail "--help"

# Both games are still whole: the module loads into the first and its lines arrive.
rc=0
run_loader --pid "$first" || rc=$?
[ "$rc" == 0 ] || fail "the module did not load after the failures: $rc $(cat loader.err)"
find_console_window
type_line 'cg_fov 90'
wait_for_game_log "ran 0 $(hex 'cg_fov 90') lock=1"
game_is_running "$second_pid" other.log || fail "the other game ended"
pass "the games ran on through every failure"
