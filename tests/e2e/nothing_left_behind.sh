#!/usr/bin/env bash
# Runs after every other end-to-end test (and after nothing_left_running): the run left
# nothing where the programs it runs write for the user outside the build folder: the
# caches of fontconfig, Mesa and Wine, Wine's default prefix, server folders and menu
# entries, a shell's history, and the X servers' socket and lock files. The machine may
# be shared, and other programs (another Wine game too) write there meanwhile, so an
# entry counts as the run's only by this run's folders and ids:
# - its path, or its text (a file up to 1 MiB, changed during the run), names this
#   run's folder: a menu entry or a shell's history names the test's prefix; every
#   fontconfig cache of the run's programs holds one of a font folder in the run's
#   folder (lib.sh), wherever fontconfig put it;
# - it is the server folder of one of the run's prefixes (suite_run.sh records them);
# - it is the socket or lock file of an X server that this run started and that ended.
# Only these places are looked at, so the check takes a moment however busy the home
# and temporary folders are. X files found are removed afterwards, so that a failed run
# leaves none either.
# Usage: nothing_left_behind.sh SUITE BUILD
set -uo pipefail

suite=$(cd "$1" && pwd) || { echo "FAIL: no suite folder $1"; exit 1; }
source "$(dirname "$0")/suite_run.sh"
run=$(E2E_SUITE_DIR=$suite suite_run_folder) || exit 1
[ -f "$run/started" ] || { echo "FAIL: the run's start was not noted in $run"; exit 1; }

# Where the programs the suite runs write for this user, when told nothing else.
watched_places() {
    local cache=${XDG_CACHE_HOME:-$HOME/.cache} data=${XDG_DATA_HOME:-$HOME/.local/share}
    local config=${XDG_CONFIG_HOME:-$HOME/.config}
    if [ -n "${HOME:-}" ] && [ -d "$HOME" ]; then
        # fontconfig's caches (its old place, and the XDG one), Mesa's shader caches,
        # Wine's downloads and default prefix, Wine's menu builder, a shell's history.
        printf '%s\n' "$HOME/.fontconfig" "$cache/fontconfig" "$cache/mesa_shader_cache" \
            "$cache/mesa_shader_cache_db" "$cache/wine" "$HOME/.wine" "$config/menus" \
            "$data/applications" "$data/desktop-directories" "$data/mime" "$data/icons" \
            "$HOME/.bash_history"
    fi
    # The system's fontconfig cache, where root's programs write first.
    [ ! -w /var/cache/fontconfig ] || echo /var/cache/fontconfig
    # Wine's server folders, and the X servers' sockets.
    printf '%s\n' "/tmp/.wine-$(id -u)" "/run/user/$(id -u)/wine" /tmp/.X11-unix
    local folder
    for folder in /tmp/wine-*; do
        [ -O "$folder" ] && echo "$folder"
    done
    return 0
}

left=()
mapfile -t places < <(watched_places)
for place in "${places[@]}"; do
    [ -e "$place" ] || [ -L "$place" ] || continue
    while IFS= read -r -d '' entry; do
        [[ $entry == *"$run"* ]] && left+=("$entry")
    done < <(find "$place" -xdev -print0 2>/dev/null)
    while IFS= read -r -d '' entry; do
        [[ $entry == *"$run"* ]] || left+=("$entry")
    done < <(find "$place" -xdev -type f -size -1025k \( -newer "$run/started" -o -cnewer "$run/started" \) \
        -print0 2>/dev/null | xargs -0 -r grep -lZF -- "$run" 2>/dev/null)
done

# The server folders of the run's prefixes, wherever Wine keeps them.
if [ -f "$run/servers" ]; then
    while read -r name; do
        for folder in "/tmp/$name" "/tmp/.wine-$(id -u)/$name" "/run/user/$(id -u)/wine/$name" /tmp/wine-*/"$name"; do
            [ -e "$folder" ] && left+=("$folder")
        done
    done < <(sort -u "$run/servers")
fi

x_files=()
if [ -f "$run/displays" ]; then
    while read -r number pid; do
        mapfile -t -O "${#x_files[@]}" x_files < <(x_leftovers "$number" "$pid")
    done <"$run/displays"
fi

status=0
if [ ${#left[@]} -gt 0 ] || [ ${#x_files[@]} -gt 0 ]; then
    echo "FAIL: the run left $((${#left[@]} + ${#x_files[@]})) entries outside the build folder:"
    printf '  %s\n' "${left[@]}" "${x_files[@]}"
    [ ${#x_files[@]} == 0 ] || rm -f "${x_files[@]}"
    status=1
else
    echo "PASS: nothing of the run is left in ${HOME:-(no home)}, /tmp or /run/user/$(id -u) (looked at: ${places[*]})"
fi
rm -f "$run/started" "$run/displays" "$run/servers"
rmdir "$run" "$suite" 2>/dev/null  # a test's folder kept with E2E_KEEP stays
exit $status
