#!/usr/bin/env bash
# The drop-in in a game folder whose path, as Windows sees it, is long: 237 characters
# (its log's path then has 261, over the 259 a path may have without the \\?\ prefix),
# and 248 (the module's too; the game's own path, 258, is still one a game starts from).
# The log is written, the module loaded, and typed lines reach the game.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/window_lib.sh"

game_exe="$BUILD_DIR/standin/standin-game-gui-dropin-winmm$GAME_RUNTIME.exe"
for length in 237 248; do
    # Folders of 50 characters down to the length, the last one making it up exactly.
    folder="$E2E_TMP/long$length"
    mkdir -p "$folder"
    while [ "$(windows_path "$folder" | tr -d '\n' | wc -c)" -lt $((length - 51)) ]; do
        folder="$folder/$(printf 'f%.0s' $(seq 49))"
    done
    rest=$((length - $(windows_path "$folder" | tr -d '\n' | wc -c) - 1))
    folder="$folder/$(printf 'g%.0s' $(seq "$rest"))"
    mkdir -p "$folder"
    winfolder=$(windows_path "$folder")
    [ "${#winfolder}" == "$length" ] || fail "the folder's path has ${#winfolder} characters, not $length"
    cp "$game_exe" "$folder/iw5sp.exe"
    cp "$BUILD_DIR/dropin/winmm.dll" "$folder/"
    cp "$MODULE" "$folder/DvarConsole.dll"
    cd "$folder"
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winmm=n,b" wine iw5sp.exe --log game.log \
        --exit-after-ms 90000 >game.out 2>&1 </dev/null &
    GAME_PID=$!
    wait_for_log 'ready pid=[0-9]*'
    find_console_window
    type_numbered_lines 2
    expect_numbered_lines 2
    [ -f DvarConsole-drop-in.log ] || fail "no drop-in log in a folder of $length characters"
    lines=$(tr -d '\r' <DvarConsole-drop-in.log | cut -d' ' -f2-)
    grep -qixF "game: $winfolder\\iw5sp.exe" <<<"$lines" ||
        fail "the log does not name the game: $(cat DvarConsole-drop-in.log)"
    tail -n 1 <<<"$lines" | grep -qixF "module loaded: $winfolder\\DvarConsole.dll" ||
        fail "the log does not say the module loaded: $(cat DvarConsole-drop-in.log)"
    pass "a game folder of $length characters: the log written, the module loaded, typed lines reached the game"
    quit_game
    GAME_PID=""
    ended_game_left_nothing "the game in a folder of $length characters" ||
        fail "left running:$LEFT_RUNNING"
done
