#!/usr/bin/env bash
# Runs after every other end-to-end test: no process of this root is left whose Wine
# prefix lies in this run's folder, the one every test made its prefix in. Processes of
# other prefixes (other users, other runs, copies of the suite in other roots) are not
# looked at. What is found is listed, then killed, so that a failed run leaves nothing
# either.
set -uo pipefail
suite=$(cd "$1" && pwd) || { echo "FAIL: no suite folder $1"; exit 1; }

source "$(dirname "$0")/prefix_processes.sh"
source "$(dirname "$0")/suite_run.sh"
run=$(E2E_SUITE_DIR=$suite suite_run_folder) || exit 1
mapfile -t left < <(prefix_processes "$run")

if [ ${#left[@]} -gt 0 ]; then
    echo "FAIL: ${#left[@]} processes of the run's prefixes are still running:"
    for pid in "${left[@]}"; do
        echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
    kill -9 "${left[@]}" 2>/dev/null
    exit 1
fi
echo "PASS: no process of the run's prefixes is running"
