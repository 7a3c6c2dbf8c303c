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

# in_other_root COMMAND...: becomes the command in the other root, as this user (so that
# no shell of this root is left with the prefix in its environment). Root changes
# root itself; a normal user does it in a user namespace of its own, or, where the
# kernel allows none (inside a chroot, as CI's Debian 13 is), through sudo, as the
# set-up's installs do. The prefix's variable reaches the command, never sudo itself.
in_other_root() {
    if [ "$(id -u)" == 0 ]; then
        exec chroot "$other_root" "$@"
    elif unshare --user --map-root-user true 2>/dev/null; then
        exec unshare --user --map-root-user --root="$other_root" "$@"
    else
        exec env -u WINEPREFIX sudo -n env WINEPREFIX="$WINEPREFIX" \
            chroot --userspec="$(id -u):$(id -g)" "$other_root" "$@"
    fi
}

# The process whose root is the other root: the command itself, or sudo's child.
process_in_other_root() {
    local entry real_root
    real_root=$(cd "$other_root" && pwd -P)
    for entry in /proc/[0-9]*; do
        [ "$(readlink "$entry/root" 2>/dev/null)" != "$real_root" ] || { echo "${entry#/proc/}"; return 0; }
    done
    return 1
}

in_other_root /bin/sleep 300 2>other-root.err &
other_copy=""
sleep 300 &
ours=$!
trap '[ -z "$other_copy" ] || kill "$other_copy" 2>/dev/null || true; cleanup' EXIT
wait_until 100 process_in_other_root >/dev/null ||
    fail "cannot run a process in another root (as root chroot; as a normal user a user namespace or sudo -n chroot): $(cat other-root.err)"
other_copy=$(process_in_other_root)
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
