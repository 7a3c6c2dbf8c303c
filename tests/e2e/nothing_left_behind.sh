#!/usr/bin/env bash
# Runs after every other end-to-end test (and after nothing_left_running): the run left
# nothing in the home folder or the system's temporary folder. The machine may be shared,
# and other programs write there meanwhile, so an entry that is new or changed since the
# run started counts as the run's when
# - its path, or its text (a file up to 1 MiB), names this run's folder, or, for an
#   entry that is new, this build's folder (a shell's history, a menu entry naming its
#   prefix);
# - it is new in the folders where Wine's menu builder writes for any prefix;
# - it is the socket or lock file of an X server that this run started and that ended.
# The checkout and the build's folder are the project's own places and are not looked at.
# X files found are removed afterwards, so that a failed run leaves none either.
# Usage: nothing_left_behind.sh SUITE BUILD; sourced, it only defines watched_entries.
set -uo pipefail

# The checkout these tests belong to: a clone in the home or the temporary folder is the
# user's own place, as is a build folder made outside it.
checkout=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# watched_entries BUILD [FIND TESTS...]: the entries of the home folder and the system's
# temporary folder, NUL-terminated, the checkout and the build's folder left out.
watched_entries() {
    local build=$1 folders=(/tmp)
    shift
    [ -z "${HOME:-}" ] || [ ! -d "$HOME" ] || folders=("$HOME" /tmp)
    find "${folders[@]}" -xdev \( -path "$checkout" -o -path "$build" \) -prune -o "$@" -print0 2>/dev/null
    return 0
}

# Where Wine's menu builder puts menu entries, their folders and file associations.
wine_menu_places() {
    local data="${XDG_DATA_HOME:-$HOME/.local/share}" config="${XDG_CONFIG_HOME:-$HOME/.config}"
    echo "$config/menus"
    echo "$data/applications"
    echo "$data/desktop-directories"
    echo "$data/mime"
    echo "$data/icons"
}

# left_by_run ENTRY: the entry (new or changed since the start) is this run's.
left_by_run() {
    local entry=$1 new=${is_new[$1]:-} place
    [ -z "$new" ] && [ -d "$entry" ] && [ ! -L "$entry" ] && return 1  # a folder we saw
    [[ $entry == *"$run"* ]] && return 0
    [ -n "$new" ] && [[ $entry == *"$build"* ]] && return 0
    if [ -f "$entry" ] && [ ! -L "$entry" ] && [ "$(stat -c %s "$entry" 2>/dev/null || echo 0)" -le 1048576 ]; then
        grep -qF -- "$run" "$entry" 2>/dev/null && return 0
        [ -n "$new" ] && grep -qF -- "$build" "$entry" 2>/dev/null && return 0
    fi
    if [ -n "$new" ] && [ -n "${HOME:-}" ]; then
        for place in $(wine_menu_places); do
            [ "$entry" == "$place" ] || [[ $entry == "$place/"* ]] && return 0
        done
    fi
    return 1
}

[ "${BASH_SOURCE[0]}" == "$0" ] || return 0

suite=$(cd "$1" && pwd) || { echo "FAIL: no suite folder $1"; exit 1; }
build=$(cd "$2" && pwd)
source "$(dirname "$0")/suite_run.sh"
run=$(E2E_SUITE_DIR=$suite suite_run_folder) || exit 1
[ -f "$run/before" ] || { echo "FAIL: the run's start was not noted in $run"; exit 1; }

mapfile -d '' changed < <(watched_entries "$build" \( -newer "$run/started" -o -cnewer "$run/started" \))
declare -A is_new=()
while IFS= read -r -d '' entry; do
    is_new[$entry]=1
done < <([ ${#changed[@]} == 0 ] || printf '%s\0' "${changed[@]}" | LC_ALL=C sort -zu |
    LC_ALL=C comm -z -23 - "$run/before")
left=()
for entry in "${changed[@]}"; do
    left_by_run "$entry" && left+=("$entry")
done

x_files=()
if [ -f "$run/displays" ]; then
    while read -r number pid socket_id; do
        mapfile -t -O "${#x_files[@]}" x_files < <(x_leftovers "$number" "$pid" "$socket_id")
    done <"$run/displays"
fi

status=0
if [ ${#left[@]} -gt 0 ] || [ ${#x_files[@]} -gt 0 ]; then
    echo "FAIL: the run left $((${#left[@]} + ${#x_files[@]})) entries in the home or temporary folder:"
    printf '  %s\n' "${left[@]}" "${x_files[@]}"
    [ ${#x_files[@]} == 0 ] || rm -f "${x_files[@]}"
    status=1
else
    echo "PASS: nothing of the run is left in ${HOME:-(no home)} or /tmp"
fi
rm -f "$run/before" "$run/started" "$run/displays"
rmdir "$run" "$suite" 2>/dev/null  # a test's folder kept with E2E_KEEP stays
exit $status
