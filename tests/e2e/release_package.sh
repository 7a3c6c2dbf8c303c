#!/usr/bin/env bash
# The release ZIP as a player gets it: made by cpack with its checksum (the module, the
# loader, the drop-in loader under each name in drop-in/, the licence), unpacked into a
# fresh prefix, the module from it run in the stand-in game with the example list file
# replayed, the ZIP's loader putting that module into the running windowed game, and
# its --install putting the module and a drop-in from the ZIP beside a game.
source "$(dirname "$0")/lib.sh" "$1"

version=${DVARCONSOLE_VERSION:?the build passes its version}
command -v cpack >/dev/null || fail "cpack is not installed"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$E2E_TMP/package" >"$E2E_TMP/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$E2E_TMP/cpack.log")"
zip="$E2E_TMP/package/DvarConsole-$version-win32.zip"
[ -f "$zip" ] || fail "no $zip"
# The checksum a player compares the download with, in the form sha256sum -c reads.
checksum="$zip.sha256"
[ -f "$checksum" ] || fail "no checksum file $checksum"
[ "$(awk '{print $2}' "$checksum")" == "$(basename "$zip")" ] ||
    fail "the checksum file names another file: $(cat "$checksum")"
(cd "$(dirname "$zip")" && sha256sum -c --status "$(basename "$checksum")") ||
    fail "the ZIP does not match its checksum: $(cat "$checksum"), $(sha256sum "$zip")"
pass "the ZIP's SHA-256 checksum"

# Unpacked where a player would put it, inside the game's prefix.
unpacked="$WINEPREFIX/drive_c/DvarConsole"
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip") || fail "the ZIP does not unpack"
top="$unpacked/DvarConsole-$version-win32"
expected="CustomDvars1.txt DvarConsole.dll LICENSE README.txt drop-in/d3d9.dll drop-in/dinput8.dll drop-in/version.dll drop-in/winmm.dll"
[ "${DVARCONSOLE_HAS_LOADER:-0}" == 1 ] &&
    expected="CustomDvars1.txt DvarConsole.dll DvarConsoleLoader.exe LICENSE README.txt drop-in/d3d9.dll drop-in/dinput8.dll drop-in/version.dll drop-in/winmm.dll"
[ "$(cd "$top" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')" == "$expected " ] ||
    fail "the ZIP holds: $(cd "$unpacked" && find . -type f)"
cmp -s "$top/DvarConsole.dll" "$BUILD_DIR/DvarConsole.dll" || fail "the ZIP's module is not this build's"
# The texts a player opens in Notepad, which before Windows 10 1809 shows a file of bare
# LF line ends as one long line, and reads a file without a byte order mark as ANSI: CR LF
# at every line's end, ASCII only, and otherwise the repository's text.
repository="$(dirname "$0")/../.."
for text in README.txt:docs/player/README.txt CustomDvars1.txt:docs/player/CustomDvars1.txt \
    LICENSE:LICENSE; do
    packed="$top/${text%%:*}"
    source="$repository/${text#*:}"
    ! grep -qv $'\r$' "$packed" ||
        fail "${text%%:*} in the ZIP has lines without Windows line ends: $(grep -nv $'\r$' "$packed" | head -3)"
    ! LC_ALL=C grep -q '[^ -~'$'\t\r'']' "$packed" ||
        fail "${text%%:*} in the ZIP holds characters beyond ASCII: $(LC_ALL=C grep -n '[^ -~'$'\t\r'']' "$packed" | head -3)"
    tr -d '\r' <"$source" | sed 's/$/\r/' | cmp -s - "$packed" ||
        fail "${text%%:*} in the ZIP is not the repository's ${text#*:}"
done
for name in d3d9 dinput8 version winmm; do
    cmp -s "$top/drop-in/$name.dll" "$BUILD_DIR/dropin/$name.dll" ||
        fail "the ZIP's drop-in/$name.dll is not this build's"
done
for word in '!load1' 'wine DvarConsoleLoader.exe' 'CustomDvars10.txt' 'sucefully' 'anti-cheat' \
    'SHA-256' 'WINEDLLOVERRIDES="dinput8=n,b" %command%' '--drop-in-for' '--install' \
    'DvarConsole-drop-in.log' 'd3d9.dll' 'winmm.dll'; do
    grep -qF -- "$word" "$top/README.txt" || fail "the README does not mention $word"
done
# One order of drop-in names for a player without the loader, each with its launch
# option, the same in the ZIP's README, the README and the player's guide: the
# loader's own ranking.
ranking=$(sed -n 's/^ *L"\([a-z0-9]*\)\.dll",$/\1/p' "$repository/src/shared/DropInFiles.h" | tr '\n' ' ')
[ -n "$ranking" ] || fail "the drop-in names were not found in DropInFiles.h: $ranking"
told=$(tr -d '\r' <"$top/README.txt" |
    sed -n 's/^ *drop-in\\\([a-z0-9]*\)\.dll  *WINEDLLOVERRIDES="\1=n,b" %command%$/\1/p' | tr '\n' ' ')
[ "$told" == "$ranking" ] || fail "the ZIP's README tries the drop-in names as '$told', the loader ranks '$ranking'"
for guide in README.md docs/player-guide.md; do
    told=$(sed -n 's/^ *| `drop-in\/\([a-z0-9]*\)\.dll` | `WINEDLLOVERRIDES="\1=n,b" %command%` |$/\1/p' \
        "$repository/$guide" | tr '\n' ' ')
    [ "$told" == "$ranking" ] || fail "$guide tries the drop-in names as '$told', the loader ranks '$ranking'"
done
pass "ZIP contents"

# The player copies the example list into the game's folder and replays it.
cp "$top/CustomDvars1.txt" .
MODULE="$top/DvarConsole.dll"
run_game '!load1\nquit\n' --exit-after-ms 60000 || fail "the game exited with $?"
expect_calls scanned 'g_speed 600\n' scanned 'g_gravity 400\n' scanned 'cg_fov 90\n' scanned 'quit'
[ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "the example list did not replay"
pass "the module from the ZIP replays the example list"

# As a player uses the ZIP: the game running in its window, the ZIP's loader putting the
# module from beside it into the game, a typed line reaching the game.
if [ -f "$top/DvarConsoleLoader.exe" ]; then
    LOADER_EXE="$top/DvarConsoleLoader.exe"
    rm -f game.log
    # The prefix's Wine processes from the session above have no display; a fresh start.
    stop_prefix
    start_xvfb
    start_windowed_game game.log window-out.txt --exit-after-ms 120000
    rc=0
    run_loader --pid "$GAME_WINPID" || rc=$?
    [ "$rc" == 0 ] || fail "the ZIP's loader failed with exit code $rc: $(cat loader.err)"
    grep -qx "DvarConsole.dll loaded into standin-game-gui.exe (pid $GAME_WINPID) in [0-9]* ms" \
        loader.out || fail "the ZIP's loader did not report the load: $(cat loader.out loader.err)"
    find_console_window
    type_line 'g_speed 650'
    wait_for_game_log "ran 0 $(hex 'g_speed 650') lock=[0-9]*"
    quit_game
    pass "the ZIP's loader puts the ZIP's module into the running game"
fi

# The ZIP's loader installs from the ZIP's own folders: a game importing d3d9.dll and
# version.dll gets the first of them the ZIP has a drop-in for.
if [ -f "$top/DvarConsoleLoader.exe" ]; then
    mkdir "$GAME_DIR/installed"
    cp "$BUILD_DIR/fixtures/imports-d3d9-version.exe" "$GAME_DIR/installed/game.exe"
    name=version.dll
    [ -f "$top/drop-in/d3d9.dll" ] && name=d3d9.dll
    rc=0
    run_loader --install "$(windows_path "$GAME_DIR/installed/game.exe")" || rc=$?
    [ "$rc" == 0 ] || fail "the ZIP's loader did not install: exit code $rc: $(cat loader.out loader.err)"
    cmp -s "$top/DvarConsole.dll" "$GAME_DIR/installed/DvarConsole.dll" &&
        cmp -s "$top/drop-in/$name" "$GAME_DIR/installed/$name" ||
        fail "the installed files are not the ZIP's: $(ls "$GAME_DIR/installed")"
    pass "the ZIP's loader installs the ZIP's module and $name beside a game"
fi
