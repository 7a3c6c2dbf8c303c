#!/usr/bin/env bash
# A list file that the player saves, rewrites, replaces or deletes while it replays:
# the game gets the list exactly as it was when "!load1" began, never a fragment of a
# line nor the rest of another version, and "Finished" once. Tried by Windows programs
# of the game's prefix (cmd, writing the file in place, copying and moving another
# file over it, deleting it) and by a Linux program writing it in place, as an editor
# outside Wine does; and on a file that a Windows program holds open for writing
# (ListFileWriter), which is read all the same. A list too large to read whole is
# streamed: shortened, rewritten in place (also with its size and write time kept, as
# dd conv=notrunc then touch -r, or cp -p of a file of the same size, leave it) or grown
# mid-replay by a Linux program or by a Windows program that held it open, it sends
# whole lines of the first version only,
# then "Could not read all of CustomDvars1.txt!" and no "Finished". The console game
# paces the list by time, a chunk of 4 KiB every 50 ms, so 40,000 lines take seconds.
source "$(dirname "$0")/lib.sh" "$1"

awk 'BEGIN { for (i = 1; i <= 40000; i++) printf "g_speed %d\r\n", i }' >CustomDvars1.txt
cp CustomDvars1.txt list.orig
tr -d '\r' <list.orig >list.ran
printf 'quit' >>list.ran

# A Windows program of the prefix, its output kept.
windows_command() {
    local rc=0
    timeout 60 wine cmd /c "$1" >>writers.out 2>&1 </dev/null || rc=$?
    echo "rc=$rc: $1" >>writers.out
}

# writer_start ACTION: the Windows writer holds CustomDvars1.txt open for writing, to
# do ACTION once told (writer_go); writer_end closes it and waits for it.
writer_start() {
    rm -rf signals
    mkdir signals
    wine "$BUILD_DIR/fixtures/ListFileWriter.exe" CustomDvars1.txt "$1" signals </dev/null \
        >>writers.out 2>&1 &
    WRITER_PID=$!
    wait_until 300 [ -f signals/ready ] || fail "the Windows writer did not open the list file"
}
writer_go() {
    touch signals/go
    if wait_until 300 [ -f signals/done ]; then
        echo "rc=0: writer $1" >>writers.out
    else
        echo "the writer did not $1" >>writers.out
    fi
}
writer_end() {
    touch signals/end
    wait "$WRITER_PID" || fail "the Windows writer failed"
}

# replay_list END WRITERS...: "!load1" in the console game, each writer run once the
# replay is under way (each a shell command), then "quit" once the console printed END
# (a grep -E pattern). Fails when the list was done before the first writer began: no
# test then.
replay_list() {
    local end=$1
    shift
    rm -f game.log
    {
        printf '!load1\n'
        wait_until 300 grep -q 'Loading Custom Dvar 1 List!' out.raw || true
        sleep 1
        grep -q 'Finished Loading' out.raw && echo "finished before the writers began" >>writers.out
        local writer
        for writer in "$@"; do
            eval "$writer"
        done
        wait_until 600 grep -qE "$end" out.raw || true
        sleep 0.5
        printf 'quit\n'
    } | timeout 120 wine "$GAME_EXE" --log game.log --module "$(windows_path "$MODULE")" \
        --command-buffer 16384 --ran-to ran.txt --exit-after-ms 100000 >out.raw 2>err.txt ||
        fail "the game did not end by quit"
    tr -d '\r' <out.raw >out.txt
    echo "--- the writers:"; cat writers.out 2>/dev/null || true
    grep -q '^finished before' writers.out 2>/dev/null && fail "the list was done before the writers began: not a test"
    grep -q '^overflow ' game.log && fail "the game's command buffer overflowed"
    return 0
}

# replay_while WRITERS...: replay_list to the list's end; every line, whole, in order,
# once, then the typed quit.
replay_while() {
    replay_list 'Finished Loading' "$@"
    cmp -s ran.txt list.ran || fail "the game ran $(wc -c <ran.txt) bytes, not the list's" \
        "$(wc -c <list.ran): $(cmp ran.txt list.ran)"
    [ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "no single Finished line"
}

rm -f writers.out
printf 'g_s\r\n' >shorter.txt
cp shorter.txt shorter2.txt
replay_while "windows_command 'echo g_s> CustomDvars1.txt'" \
    "windows_command 'copy /y shorter.txt CustomDvars1.txt'" \
    "windows_command 'move /y shorter2.txt CustomDvars1.txt'" \
    "windows_command 'del CustomDvars1.txt'"
grep -q '^rc=0: del CustomDvars1.txt$' writers.out && [ ! -f CustomDvars1.txt ] ||
    fail "a Windows program could not delete the list file while it replayed"
pass "a list file rewritten, replaced and deleted by Windows programs mid-replay arrives whole"

rm -f writers.out
cp list.orig CustomDvars1.txt
replay_while "printf 'g_s\r\n' >CustomDvars1.txt; echo 'rc=0: printf > CustomDvars1.txt' >>writers.out"
cmp -s CustomDvars1.txt shorter.txt || fail "the Linux program's save did not take"
pass "a list file saved shorter by a Linux program mid-replay arrives whole"

rm -f writers.out
cp list.orig CustomDvars1.txt
writer_start hold
replay_while "writer_go hold"
writer_end
pass "a list file a Windows program holds open for writing is read whole"

# --- Streamed: 500,000 lines, over 6 MB.
awk 'BEGIN { for (i = 1; i <= 500000; i++) printf "g_speed %d\r\n", i }' >streamed.orig
# The same size, other text, to write over it in place.
sed 's/^g_speed/g_spe#d/' streamed.orig >streamed.other
[ "$(wc -c <streamed.orig)" -gt $((4 * 1024 * 1024)) ] || fail "the streamed list is read whole"
tr -d '\r' <streamed.orig >streamed.ran

# replay_changed WRITER: replay_list of the streamed list with the one writer, until the
# console said the list ended.
replay_changed() {
    replay_list 'Could not read all|Finished Loading' "$1"
    grep -q 'did not\|failed' writers.out 2>/dev/null && fail "a change was not made"
    [ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 0 ] || fail "\"Finished\" for a changed list"
    [ "$(count_lines 'Could not read all of CustomDvars1.txt!')" == 1 ] ||
        fail "no single \"Could not read all\" line: $(tail -3 out.txt)"
    # The first lines of the list as it was, each whole, then the typed quit.
    [ "$(tail -c 4 ran.txt)" == quit ] || fail "the typed quit did not run last"
    local sent=$(($(wc -c <ran.txt) - 4))
    head -c "$sent" ran.txt >ran.list
    cmp -s ran.list <(head -c "$sent" streamed.ran) ||
        fail "the game ran text that is not the list's start: $(cmp ran.list streamed.ran)"
    [ "$sent" -gt 0 ] && [ "$(tail -c 1 ran.list | od -An -tx1 | tr -d ' ')" == 0a ] ||
        fail "the game ran a fragment of a line: $(tail -c 40 ran.list | od -c | head -3)"
    local lines
    lines=$(wc -l <ran.list)
    [ "$lines" -lt 500000 ] || fail "all lines went"
    echo "$lines of 500000 lines ran"
}

linux_changes=(
    "truncate -s 3000003 CustomDvars1.txt"
    "dd if=streamed.other of=CustomDvars1.txt conv=notrunc status=none"
    "touch -r CustomDvars1.txt stamp.ref && dd if=streamed.other of=CustomDvars1.txt bs=1M conv=notrunc status=none && touch -r stamp.ref CustomDvars1.txt"
    "touch -r CustomDvars1.txt streamed.other && cp -p streamed.other CustomDvars1.txt"
    "printf 'quit_now\r\n' >>CustomDvars1.txt"
)
for change in "${linux_changes[@]}"; do
    rm -f writers.out
    cp streamed.orig CustomDvars1.txt
    replay_changed "$change || echo 'the change failed' >>writers.out"
    pass "a streamed list changed by a Linux program mid-replay ($change): whole lines of the first version, no Finished"
done
for action in shorten overwrite grow; do
    rm -f writers.out
    cp streamed.orig CustomDvars1.txt
    writer_start "$action"
    replay_changed "writer_go $action"
    writer_end
    pass "a streamed list a Windows program held open and changed mid-replay ($action): whole lines of the first version, no Finished"
done
