#!/usr/bin/env bash
# Builds the module, the loader and the stand-in game, then plays it as a player would:
# with a display, the windowed game starts and the loader puts the module into it; in a
# terminal without one, the console game loads the module and this terminal is its
# console. Type "g_speed 600" and watch the game apply it, "!load1" to replay the example
# list; "quit" ends the game. With its input from a pipe or a file, the console game
# reads that input, display or not, and its end ends the game with "quit".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
ensure_packages "${MODULE_PACKAGES[@]}"

# Wine reads a terminal's bytes in the character set of the locale. Where the locale
# gives none beyond ASCII (no LANG, as a minimal system's login shell has it, C, POSIX,
# or a locale not installed) while the terminal sends UTF-8, a typed "é" reached the
# game as "C)": such a locale is taken as C.UTF-8, which every Debian has.
if [ "$(locale charmap 2>/dev/null)" == ANSI_X3.4-1968 ]; then
    export LC_ALL=C.UTF-8
fi

# DVARCONSOLE_BUILD_DIR names a build made already (the tests' own), which is then used
# as it is; otherwise the demo builds its own. Paths given relative to the folder this
# was started from are made whole first: the game runs from its own folder.
build=$(realpath -m -- "${DVARCONSOLE_BUILD_DIR:-$root/build/win32}")
if [ -z "${DVARCONSOLE_BUILD_DIR:-}" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target DvarConsole DvarConsoleLoader \
        standin-game standin-game-gui >/dev/null
fi
own_prefix=""
[ -n "${WINEPREFIX:-}" ] || own_prefix=1
WINEPREFIX=$(realpath -m -- "${WINEPREFIX:-$root/build/wineprefix}")
export WINEPREFIX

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
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts, and no menu entries or file associations in the home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
# The caches Wine's libraries keep for the user (fontconfig's, Mesa's shaders) go into
# the build folder, not the home folder. fontconfig's folder is made first: two programs
# of a new prefix that both find it missing race to make it, and the one whose mkdir
# fails writes its cache into ~/.fontconfig instead.
export XDG_CACHE_HOME="$root/build/cache"
mkdir -p "$XDG_CACHE_HOME/fontconfig"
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
    # The game itself first, in any prefix; then, in the demo's own, what it started.
    [ -z "${forwarder:-}" ] || kill "$forwarder" 2>/dev/null || true
    if [ -n "${game:-}" ] && kill "$game" 2>/dev/null; then
        wait "$game" 2>/dev/null || true
    fi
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
# Interrupted (Ctrl+C where it is a signal, or a kill): the demo ends, and its game
# with it, whatever the module does with the game's break keys.
interrupted() {
    echo "Interrupted: the demo ends the game."
    exit "$1"
}
trap 'interrupted 130' INT
trap 'interrupted 143' TERM
trap 'interrupted 129' HUP

# input_then_quit: this script's input as it comes, line by line (a last line without
# a line feed gets one), then "quit", as a player ends the game, unless the input had
# a quit of its own. Returns 0 when it sent that quit.
input_then_quit() {
    local LC_ALL=C line word quit_seen=""
    while IFS= read -r line || [ -n "$line" ]; do
        printf '%s\n' "$line"
        # The line's first word, as the game splits it.
        word=${line//[$'\t\r']/ }
        word=${word#"${word%%[! ]*}"}
        [ "${word%% *}" != quit ] || quit_seen=1
    done
    [ -z "$quit_seen" ] || return 1
    printf 'quit\n'
}

module="Z:${build//\//\\}\\DvarConsole.dll"
if [ ! -t 0 ]; then
    # Input from a pipe or a file: the console game reads it, display or not. At the end
    # of its input the module's console stops reading and leaves the game running, as a
    # guest must; the demo then ends the game by a last line, "quit".
    echo "Starting the game; its console reads this input, whose end ends the game."
    exec {game_input}< <(input_then_quit)
    forwarder=$!
    wine "$build/standin/standin-game.exe" --module "$module" "$@" <&"$game_input" &
    game=$!
    exec {game_input}<&-
    rc=0
    wait "$game" || rc=$?
    game=""
    if kill "$forwarder" 2>/dev/null; wait "$forwarder"; then
        echo "End of input: the demo sent the game \"quit\"."
    fi
    forwarder=""
    exit $rc
elif [ -n "${DISPLAY:-}" ]; then
    # Like the real game, a windowed program, started on its own; then the loader puts
    # the module in, and the module opens its own console window. (The pipe keeps the
    # game off this terminal, so the module cannot take it for its console.)
    echo "Starting the game, then loading the module into it with the loader."
    wine "$build/standin/standin-game-gui.exe" "$@" </dev/null > >(cat) 2>&1 &
    game=$!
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
    rc=0
    wait "$game" || rc=$?
    game=""
    exit $rc
else
    # A terminal and no display: the module shares this terminal as its console.
    echo "Starting the game; type commands here (try g_speed 600, !load1, quit)."
    # In the background with this terminal as its input, so that a signal to the demo
    # is taken at once: bash runs a trap only once a command in the foreground ends.
    wine "$build/standin/standin-game.exe" --module "$module" "$@" <&0 &
    game=$!
    rc=0
    wait "$game" || rc=$?
    game=""
    exit $rc
fi
