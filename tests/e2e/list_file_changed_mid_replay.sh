#!/usr/bin/env bash
# A list file that the player saves, rewrites, replaces or deletes while it replays:
# the game gets the list exactly as it was when "!load1" began, never a fragment of a
# line nor the rest of another version, and "Finished" once. Tried by Windows programs
# of the game's prefix (cmd, writing the file in place, copying and moving another
# file over it, deleting it) and by a Linux program writing it in place, as an editor
# outside Wine does. The console game paces the list by time, a chunk of 4 KiB every
# 50 ms, so 40,000 lines take seconds.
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

# replay_while WRITERS...: "!load1" in the console game, each writer run once the
# replay is under way (each a shell command), then "quit" once the list is done.
# Fails when the list was done before the first writer began: no test then.
replay_while() {
    rm -f game.log writers.out
    {
        printf '!load1\n'
        for _ in $(seq 300); do
            grep -q 'Loading Custom Dvar 1 List!' out.raw 2>/dev/null && break
            sleep 0.1
        done
        sleep 1
        grep -q 'Finished Loading' out.raw && echo "finished before the writers began" >>writers.out
        local writer
        for writer in "$@"; do
            eval "$writer"
        done
        for _ in $(seq 600); do
            grep -q 'Finished Loading' out.raw 2>/dev/null && break
            sleep 0.1
        done
        sleep 0.5
        printf 'quit\n'
    } | timeout 120 wine "$GAME_EXE" --log game.log --module "$(windows_path "$MODULE")" \
        --command-buffer 16384 --ran-to ran.txt --exit-after-ms 100000 >out.raw 2>err.txt ||
        fail "the game did not end by quit"
    tr -d '\r' <out.raw >out.txt
    echo "--- the writers:"; cat writers.out
    grep -q '^finished before' writers.out && fail "the list was done before the writers began: not a test"
    grep -q '^overflow ' game.log && fail "the game's command buffer overflowed"
    # Every line, whole, in order, once; then the typed quit.
    cmp -s ran.txt list.ran || fail "the game ran $(wc -c <ran.txt) bytes, not the list's" \
        "$(wc -c <list.ran): $(cmp ran.txt list.ran)"
    [ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "no single Finished line"
}

printf 'g_s\r\n' >shorter.txt
cp shorter.txt shorter2.txt
replay_while "windows_command 'echo g_s> CustomDvars1.txt'" \
    "windows_command 'copy /y shorter.txt CustomDvars1.txt'" \
    "windows_command 'move /y shorter2.txt CustomDvars1.txt'" \
    "windows_command 'del CustomDvars1.txt'"
grep -q '^rc=0: del CustomDvars1.txt$' writers.out && [ ! -f CustomDvars1.txt ] ||
    fail "a Windows program could not delete the list file while it replayed"
pass "a list file rewritten, replaced and deleted by Windows programs mid-replay arrives whole"

cp list.orig CustomDvars1.txt
replay_while "printf 'g_s\r\n' >CustomDvars1.txt; echo 'rc=0: printf > CustomDvars1.txt' >>writers.out"
cmp -s CustomDvars1.txt shorter.txt || fail "the Linux program's save did not take"
pass "a list file saved shorter by a Linux program mid-replay arrives whole"
