#!/usr/bin/env bash
# A list file that the player saves, rewrites or deletes while it replays: the module
# keeps it open, shared for reading only, for the whole replay, so Windows programs of
# the game's prefix (cmd here, as an editor would) are told that it is in use; the game
# gets the list exactly as it was, never a fragment of a line, and "Finished" once.
# The console game paces the list by time, a chunk of 4 KiB every 50 ms, so 40,000
# lines take seconds.
source "$(dirname "$0")/lib.sh" "$1"

awk 'BEGIN { for (i = 1; i <= 40000; i++) printf "g_speed %d\r\n", i }' >CustomDvars1.txt
cp CustomDvars1.txt list.orig
tr -d '\r' <list.orig >list.ran
printf 'g_s\r\n' >shorter.txt

# A Windows program of the prefix, its output kept.
windows_command() {
    local rc=0
    timeout 60 wine cmd /c "$1" >>writers.out 2>&1 </dev/null || rc=$?
    echo "rc=$rc: $1" >>writers.out
}

rm -f game.log
{
    printf '!load1\n'
    for _ in $(seq 300); do
        grep -q 'Loading Custom Dvar 1 List!' out.raw 2>/dev/null && break
        sleep 0.1
    done
    sleep 1
    grep -q 'Finished Loading' out.raw && echo "finished before the writers began" >>writers.out
    windows_command 'echo g_s> CustomDvars1.txt'
    windows_command 'copy /y shorter.txt CustomDvars1.txt'
    windows_command 'move /y shorter.txt CustomDvars1.txt'
    windows_command 'del CustomDvars1.txt'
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
[ -f CustomDvars1.txt ] || fail "the list file was deleted during its replay"
cmp -s CustomDvars1.txt list.orig || fail "the list file was changed during its replay"
grep -q '^overflow ' game.log && fail "the game's command buffer overflowed"
# Every line, whole, in order, once; then the typed quit.
printf 'quit' >>list.ran
cmp -s ran.txt list.ran || fail "the game ran $(wc -c <ran.txt) bytes, not the list's" \
    "$(wc -c <list.ran): $(cmp ran.txt list.ran)"
[ "$(count_lines 'Finished Loading CustomDvars1.txt!')" == 1 ] || fail "no single Finished line"
pass "a list file cannot be written, replaced or deleted while it replays, and arrives whole"

# Afterwards the file is the player's again: the same programs change it at once.
windows_command 'copy /y list.orig CustomDvars1.txt'
windows_command 'del CustomDvars1.txt'
[ ! -f CustomDvars1.txt ] || fail "the list file could not be deleted after its replay"
pass "after the replay the list file can be changed and deleted"
