# Long list files replayed into the strict stand-in: the lists, and one windowed run of
# one list, for tests/e2e/list_pacing.sh and scripts/list_pace_bench.sh. Usage, after
# lib.sh: source list_pacing_lib.sh
start_xvfb

# make_short_list FILE LINES [STALL_AT [COMMAND]]: "g_speed 1" ... short lines like a
# dvar list's; make_long_list FILE BYTES [STALL_AT]: lines of 200 bytes up to about that
# size. With STALL_AT, that line is "map mp_stall", which holds the game's main thread
# for its --stall-ms, as a map load does (or the COMMAND given, e.g. "vid_restart").
# Both end with "quit", so the game ends once it has run the whole list.
make_short_list() {
    awk -v n="$2" -v stall="${3:-0}" -v command="${4:-map mp_stall}" 'BEGIN {
        for (i = 1; i <= n; i++) print (i == stall ? command : "g_speed " i)
        print "quit" }' >"$1"
}
make_long_list() {
    awk -v bytes="$2" -v stall="${3:-0}" 'BEGIN {
        pad = sprintf("%180s", ""); gsub(/ /, "x", pad)
        for (i = 1; i * 200 <= bytes; i++)
            if (i == stall) print "map mp_stall"
            else printf "sv_hostname %07d %s\n", i, pad
        print "quit" }' >"$1"
}

# run_windowed_list FRAME_MS STALL_MS NUMBER [ARGS...]: the windowed stand-in with a
# command buffer of 16 KiB (and the stand-in's switches given) loads the module, "!loadNUMBER" is typed into the console window,
# and the game runs until the list's quit. Fails at once if the game logs an overflow.
# Leaves ran.txt (every text the frame loop ran), game.log, out.txt and screen.txt,
# and sets REPLAY_MS: from the first call of the entry to the last text run.
run_windowed_list() {
    local frame=$1 stall=$2 number=$3
    shift 3
    rm -f game.log ran.txt screen.txt
    wine "$WINDOWED_GAME" --module "$(windows_path "$MODULE")" --log game.log \
        --command-buffer 16384 --frame-ms "$frame" --stall-ms "$stall" --ran-to ran.txt \
        --dump-console screen.txt --exit-after-ms 280000 "$@" >out.raw 2>/dev/null </dev/null &
    GAME_PID=$!
    find_console_window
    type_line "!load$number"
    while kill -0 "$GAME_PID" 2>/dev/null; do
        grep -q '^overflow ' game.log 2>/dev/null && break
        sleep 0.1
    done
    tr -d '\r' <out.raw >out.txt
    grep -q '^overflow ' game.log &&
        fail "the game's command buffer overflowed $(grep -c '^overflow ' game.log) times ($frame ms frames)"
    local rc=0
    wait "$GAME_PID" || rc=$?
    [ "$rc" == 0 ] || fail "the game ended with exit code $rc"
    # The console host goes with the game; the next run must find its own window.
    for _ in $(seq 100); do
        [ "$(console_window_count)" == 0 ] && break
        sleep 0.1
    done
    local first last
    first=$(sed -n 's/^scanned count=[0-9]* first_ms=\([0-9]*\) .*/\1/p' game.log)
    last=$(sed -n 's/^ran count=[0-9]* first_ms=[0-9]* last_ms=\([0-9]*\)$/\1/p' game.log)
    REPLAY_MS=$((${last:-0} - ${first:-0}))
}
