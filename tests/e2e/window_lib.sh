# Shared set-up for the tests of the real console window when the GUI stand-in loads
# the module itself: a virtual X display, the game, its console window, and waiting for
# what reaches the game. Usage from a test, after lib.sh: source window_lib.sh
start_xvfb

# Starts the GUI stand-in with the module (extra arguments are the stand-in's) and
# waits for the module's console window (CONSOLE_WINDOW).
start_window_game() {
    wine "$GUI_GAME_EXE" --module "$(windows_path "$MODULE")" --log game.log \
        --exit-after-ms 90000 "$@" >out.raw 2>err.txt </dev/null &
    GAME_PID=$!
    find_console_window
}

game_running() {
    kill -0 "$GAME_PID" 2>/dev/null
}

# Waits up to 30 s for a line of the game's log matching the pattern (a whole-line
# grep regex). The game may write the line just before it ends, so its end is only a
# failure once the log has been read after it.
wait_for_log() {
    for _ in $(seq 300); do
        grep -qx "$1" game.log 2>/dev/null && return 0
        if ! game_running; then
            grep -qx "$1" game.log 2>/dev/null && return 0
            fail "the game ended while waiting for: $1"
        fi
        sleep 0.1
    done
    fail "timed out waiting for: $1"
}

# Waits for the scanned entry to receive this text.
wait_for_call() {
    wait_for_log "scanned 0 $(hex "$1")\( .*\)\?"
}

# wait_for_ran EXPECTED WHAT: waits up to 40 s for ran.txt (what the frames ran, as
# --ran-to writes it, flushed after each frame) to equal the file EXPECTED.
wait_for_ran() {
    for _ in $(seq 400); do
        cmp -s ran.txt "$1" && return 0
        game_running || break
        sleep 0.1
    done
    fail "$2: the game ran $(wc -c <ran.txt) bytes of the $(wc -c <"$1") expected: $(cmp ran.txt "$1")"
}

# stopped_count N: how many lines the console said were sent of the stopped list
# CustomDvarsN.txt, as the game's end dumped its screen (screen.txt); empty when it
# said none.
stopped_count() {
    tr -d '\r' <screen.txt |
        sed -n "s/^Stopped loading CustomDvars$1\\.txt: \\([0-9]*\\) lines were sent, the rest were not\\.\$/\\1/p"
}
