#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian 13 (trixie), as a new user there
# would: a root made with debootstrap in build/debian13/root from the Debian mirror this
# machine's apt uses (or DEBIAN13_MIRROR), holding only what debootstrap gives and sudo,
# with a normal user, "dev", who may use sudo without a password, as on a desktop. This
# checkout's files are copied into that user's home folder (/home/dev/main, where a new
# user clones), /proc, /sys, /dev, /dev/pts are mounted, and the command runs as that
# user with a login's bare environment: no LANG, no sbin folders on PATH. Exits with the
# command's exit code. Every mount is undone and every process left in the root is
# ended, however the script ends. Needs root (debootstrap, mount, chroot).
# Usage: bash scripts/debian13.sh [COMMAND...]    (default: bash scripts/test.sh)
# DEBIAN13_REUSE=1 keeps the root of the last run (its packages and the checkout's build)
# and only copies the checkout in again: quicker while developing, no longer a fresh system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build/debian13"
new_root="$work/root"
[ $# -gt 0 ] || set -- bash scripts/test.sh

[ "$(id -u)" -eq 0 ] || { echo "debian13.sh: needs root (debootstrap, mount, chroot)" >&2; exit 1; }
source "$root/scripts/setup.sh"
ensure_packages debootstrap

# The URI of a Debian release's packages in this machine's apt sources: deb822 files
# first, then one-line ones; security and update suites are left out.
debian_mirror() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function stanza_end() {
                if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )[a-z]+( |$)/ && uris != "") {
                    split(uris, first, " "); print first[1]; found = 1; exit
                }
                types = suites = uris = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { stanza_end(); next }
            tolower($1) == "types:" { $1 = ""; types = $0 }
            tolower($1) == "suites:" { $1 = ""; suites = $0 }
            tolower($1) == "uris:" { $1 = ""; sub(/^ +/, ""); uris = $0 }
            END { if (!found) stanza_end() }
        ' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -E -n 's/^[ \t]*deb[ \t]+(\[[^]]*\][ \t]+)?([^ \t]+)[ \t]+[a-z]+[ \t].*/\2/p' "$file"
    done
}
mirror=${DEBIAN13_MIRROR:-$(debian_mirror | grep -m1 -E '^(https?|file)://' || true)}
[ -n "$mirror" ] || {
    echo "debian13.sh: no Debian mirror in this machine's apt sources; set DEBIAN13_MIRROR" >&2
    exit 1
}

# mounts_under DIR: the mount points at or below DIR, deepest first.
mounts_under() {
    awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

# The processes whose root is the new root: only ours, whatever their names or paths.
root_processes() {
    local entry
    for entry in /proc/[0-9]*; do
        [ "$(readlink "$entry/root" 2>/dev/null)" == "$new_root" ] && echo "${entry#/proc/}"
    done
    return 0
}

release_root() {
    local pids mount
    pids=$(root_processes)
    # shellcheck disable=SC2086 # a list of ids
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    for mount in $(mounts_under "$new_root"); do
        umount "$mount" 2>/dev/null || umount -l "$mount"
    done
}
trap release_root EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh root every run. Nothing may be mounted in the old one when it is deleted, and
# the deletion stays on its own file system.
release_root
if [ -n "${DEBIAN13_REUSE:-}" ] && [ -f "$work/made" ]; then
    echo "Reusing the Debian 13 root in $new_root"
else
    rm -rf --one-file-system "$work"
    mkdir -p "$work"
    include=--include=sudo,passwd
    [[ $mirror != https://* ]] || include+=,ca-certificates
    echo "Making a Debian 13 root in $new_root (about half a minute; log in $work/debootstrap.log)"
    if ! debootstrap --variant=minbase "$include" trixie "$new_root" "$mirror" \
            </dev/null >"$work/debootstrap.log" 2>&1; then
        tail -n 20 "$work/debootstrap.log"
        echo "debian13.sh: debootstrap failed; its output is in $work/debootstrap.log" >&2
        exit 1
    fi
    touch "$work/made"
fi

# What the root needs from the machine: name resolution for apt, and no services
# started by the packages that the test command installs.
[ ! -e /etc/resolv.conf ] || cat /etc/resolv.conf >"$new_root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$new_root/usr/sbin/policy-rc.d"
chmod +x "$new_root/usr/sbin/policy-rc.d"

# The user, with sudo as a desktop's first user has it, but without a password.
user=dev
chroot "$new_root" id -u "$user" >/dev/null 2>&1 || chroot "$new_root" useradd -m -s /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$new_root/etc/sudoers.d/$user"
chmod 0440 "$new_root/etc/sudoers.d/$user"

# The checkout as it is now: the files git knows of, and new ones it does not ignore.
checkout=/home/$user/main
mkdir -p "$new_root$checkout"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' files |
        tar --null -T - -cf -) | tar -C "$new_root$checkout" -xf -
else
    tar -C "$root" --exclude=./build -cf - . | tar -C "$new_root$checkout" -xf -
fi

mount -t proc proc "$new_root/proc"
mount --bind /sys "$new_root/sys"
mount --bind /dev "$new_root/dev"
mount --bind /dev/pts "$new_root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$new_root/dev/shm"

chroot "$new_root" chown -R "$user:$user" "$checkout"
echo "debian13.sh: the root was ready in $SECONDS s"

echo "Running in the Debian 13 root as $user: $*"
started=$SECONDS
status=0
chroot "$new_root" /usr/sbin/runuser -u "$user" -- /usr/bin/env -i \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games HOME="/home/$user" USER="$user" \
    LOGNAME="$user" SHELL=/bin/bash TERM="${TERM:-dumb}" CI="${CI:-}" \
    /bin/bash -c 'cd "$0" && exec "$@"' "$checkout" "$@" </dev/null || status=$?
echo "debian13.sh: exit code $status in the Debian 13 root, after $((SECONDS - started)) s"
exit "$status"
