#!/usr/bin/env bash
# Another copy of the suite at the same path in another root (a chroot or container on
# the same machine, which shares the process table) has prefixes of the very same text.
# Its processes are never taken for this run's: the cleanup of a test leaves them
# running, and the listing that the last check reads does not show them. A process of
# this root with the prefix is still found and ended.
source "$(dirname "$0")/lib.sh" "$1"

# Another root that can run sleep: the program and the libraries it loads.
other_root="$E2E_TMP/other-root"
mkdir -p "$other_root"
for file in /bin/sleep $(ldd /bin/sleep | grep -o '/[^ ]*'); do
    cp -L --parents "$file" "$other_root/"
done

chroot "$other_root" /bin/sleep 300 &
other_copy=$!
sleep 300 &
ours=$!
trap 'kill "$other_copy" 2>/dev/null || true; cleanup' EXIT
sleep 0.5
kill -0 "$other_copy" 2>/dev/null || fail "cannot run a process in another root (chroot, as root)"
[ "$(tr '\0' '\n' <"/proc/$other_copy/environ" | grep -x "WINEPREFIX=.*")" == "WINEPREFIX=$WINEPREFIX" ] ||
    fail "the other root's process does not have this test's prefix"

# The test's prefix, and the run's folder, where the other tests' processes are listed too.
mapfile -t listed < <(prefix_processes "$WINEPREFIX")
[ "${listed[*]}" == "$ours" ] ||
    fail "processes of the prefix: \"${listed[*]}\", not this root's one: $ours (the other root's: $other_copy)"
mapfile -t listed < <(prefix_processes "$E2E_RUN_DIR")
[[ " ${listed[*]} " == *" $ours "* ]] || fail "the run's folder: this root's process $ours is not listed"
[[ " ${listed[*]} " != *" $other_copy "* ]] || fail "the run's folder: the other root's process is listed"
pass "the processes of the prefix are this root's only"

stop_prefix
rc=0
wait "$ours" || rc=$?
[ "$rc" == 137 ] || fail "this root's process of the prefix was not ended (exit code $rc)"
kill -0 "$other_copy" 2>/dev/null || fail "the cleanup ended the other root's process"
pass "the cleanup ends this root's process of the prefix and leaves the other root's running"
