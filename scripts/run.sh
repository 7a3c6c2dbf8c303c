#!/usr/bin/env bash
# Builds the module, the loader and the stand-in game, then plays it as a player would:
# with a display, the windowed game starts and the loader puts the module into it; in a
# terminal without one, the console game loads the module and this terminal is its
# console. Type "g_speed 600" and watch the game apply it, "!load1" to replay the example
# list; "quit" ends the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
ensure_packages "${MODULE_PACKAGES[@]}"

# DVARCONSOLE_BUILD_DIR names a build made already (the tests' own), which is then used
# as it is; otherwise the demo builds its own.
build="${DVARCONSOLE_BUILD_DIR:-$root/build/win32}"
if [ -z "${DVARCONSOLE_BUILD_DIR:-}" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target DvarConsole DvarConsoleLoader \
        standin-game standin-game-gui >/dev/null
fi

# The game's working directory, where the module keeps CustomDvars1.txt .. 10.txt
# (DVARCONSOLE_GAME_DIR chooses another).
game_dir="${DVARCONSOLE_GAME_DIR:-$root/build/game}"
mkdir -p "$game_dir"
cd "$game_dir"
# The example list, so that !load1 shows a list running. A list the player has written
# there is theirs: only a missing or empty one is filled.
if [ ! -s CustomDvars1.txt ]; then
    cp "$root/docs/player/CustomDvars1.txt" CustomDvars1.txt
fi
own_prefix=""
[ -n "${WINEPREFIX:-}" ] || own_prefix=1
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts, and no menu entries or file associations in the home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
# Debian's Wine 10 crashes at every start when TMPDIR is set and /run/user/UID does not
# exist (a root shell, a container): Wine runs without it and keeps its server's folder
# in /tmp.
unset TMPDIR

# A new prefix takes Wine about ten seconds to set up, and it says so at length: do
# that first, quietly, so the game's session starts clean.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the Wine prefix $WINEPREFIX (first run only, about ten seconds)"
    wine_log="$PWD/wineboot.log"
    if ! { wineboot -i && wineserver -w; } </dev/null >"$wine_log" 2>&1; then
        cat "$wine_log"
        echo "Preparing the Wine prefix failed (log: $wine_log)"
        exit 1
    fi
fi

# When this script ends, so does everything it started in its own prefix, and it waits
# for the prefix's server to go. A prefix given in WINEPREFIX may run the player's other
# programs: that one is left alone.
finish() {
    [ -n "$own_prefix" ] || return 0
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    # Debian's Wine keeps the server's folder (wine-XXXXXX, named in the prefix) in the
    # temporary folder after the server exits; it makes it anew at the next start.
    local folder
    folder=$(cat "$WINEPREFIX/wineserver" 2>/dev/null || true)
    if [[ $folder == wine-?????? ]] && [ -d "/tmp/$folder" ]; then
        rm -rf "/tmp/${folder:?}"
    fi
}
trap finish EXIT

module="Z:${build//\//\\}\\DvarConsole.dll"
if [ -n "${DISPLAY:-}" ]; then
    # Like the real game, a windowed program, started on its own; then the loader puts
    # the module in, and the module opens its own console window. (The pipe keeps the
    # game off this terminal, so the module cannot take it for its console.)
    echo "Starting the game, then loading the module into it with the loader."
    wine "$build/standin/standin-game-gui.exe" "$@" </dev/null 2>&1 | cat &
    loader_rc=2
    for _ in $(seq 60); do
        # Until the game's process is up, the loader finds none (exit code 2).
        loader_rc=0
        wine "$build/DvarConsoleLoader.exe" --name standin-game-gui.exe 2>loader.err ||
            loader_rc=$?
        [ "$loader_rc" == 2 ] || break
        sleep 0.5
    done
    if [ "$loader_rc" != 0 ]; then
        grep -v '^wine: ' loader.err || true
        echo "The loader failed (exit code $loader_rc); the game runs without the module."
    else
        echo "Type into the window titled \"Corvel's Console\" (try g_speed 600, !load1); \"quit\" there ends the game."
    fi
    wait
else
    # No display: the module shares this terminal as its console.
    echo "Starting the game; type commands here (try g_speed 600, !load1, quit)."
    rc=0
    wine "$build/standin/standin-game.exe" --module "$module" "$@" || rc=$?
    exit $rc
fi
