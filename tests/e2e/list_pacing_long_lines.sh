#!/usr/bin/env bash
# Lines of 2,000 bytes among short ones. The module sends a long line in pieces of at
# most 511 bytes; an engine joins the pieces it finds in its buffer and runs a line's
# start alone when a frame comes before its end, so a frame must never fall between
# two pieces of one line. The stand-in logs, for each frame, whether the last text it
# took ended its line; at 16 and 50 ms frames every frame ends at a line's end, and the
# whole list runs, in order, with no overflow. A line longer than the game's 16 KiB
# command buffer cannot run in one frame: its pieces go over several frames, and only
# such lines are split by a frame.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/list_pacing_lib.sh"

# 3,000 lines: every seventh a "sv_hostname" of 2,000 bytes with its line feed.
awk 'BEGIN {
    pad = sprintf("%1975s", ""); gsub(/ /, "y", pad)
    for (i = 1; i <= 3000; i++)
        if (i % 7 == 0) printf "sv_hostname %012d%s\n", i, pad
        else print "g_speed " i
    print "quit" }' >CustomDvars6.txt
[ "$(awk 'length($0) == 1999' CustomDvars6.txt | wc -l)" == 428 ] || fail "the list is not as meant"

for frame in 16 50; do
    run_windowed_list "$frame" 0 6
    cmp -s ran.txt CustomDvars6.txt || fail "$frame ms frames: the game ran $(wc -c <ran.txt) bytes" \
        "of the list's $(wc -c <CustomDvars6.txt), or not in order: $(cmp ran.txt CustomDvars6.txt)"
    frames=$(grep -c '^frame texts=' game.log || true)
    [ "$frames" -gt 100 ] || fail "$frame ms frames: only $frames frames ran texts"
    split=$(grep -c '^frame texts=.* ends_line=no$' game.log || true)
    [ "$split" == 0 ] || fail "$frame ms frames: $split of $frames frames ended inside a line"
    pass "$frame ms frames: all $frames frames that ran the list ended at a line's end, no overflow"
done

# 3,000 short lines with a line of 20,000 bytes every 500th, over the buffer's 16 KiB.
awk 'BEGIN {
    pad = "z"; while (length(pad) < 19975) pad = pad pad; pad = substr(pad, 1, 19975)
    for (i = 1; i <= 3000; i++)
        if (i % 500 == 0) printf "sv_hostname %012d%s\n", i, pad
        else print "g_speed " i
    print "quit" }' >CustomDvars7.txt
[ "$(awk 'length($0) == 19999' CustomDvars7.txt | wc -l)" == 6 ] || fail "the list is not as meant"
run_windowed_list 16 0 7
cmp -s ran.txt CustomDvars7.txt || fail "20,000-byte lines: the game ran $(wc -c <ran.txt) bytes" \
    "of the list's $(wc -c <CustomDvars7.txt), or not in order: $(cmp ran.txt CustomDvars7.txt)"
grep -qxF "Finished Loading CustomDvars7.txt!" screen.txt || fail "the console did not say Finished: $(tail -3 screen.txt)"
# Where in the list each frame that ended inside a line ended, and the length of the
# line there: always one of the long lines.
grep '^frame texts=' game.log | awk -F'[ =]' '{ at += $5; if ($7 == "no") print at }' >splits.txt
short_split=$(awk 'FNR == NR { split_at[$1] = 1; next }
    { start = offset; offset += length($0) + 1
      for (at in split_at) if (at + 0 > start && at + 0 < offset && length($0) < 16384) n++ }
    END { print n + 0 }' splits.txt CustomDvars7.txt)
[ "$short_split" == 0 ] || fail "$short_split frames ended inside a line shorter than the buffer"
[ "$(wc -l <splits.txt)" -ge 6 ] || fail "only $(wc -l <splits.txt) frames ended inside the six long lines"
pass "20,000-byte lines: the whole list ran over frames, no overflow, split only inside the long lines"
