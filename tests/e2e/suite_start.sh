#!/usr/bin/env bash
# Runs before every other end-to-end test: makes the suite's folder afresh with this
# run's folder in it (run.XXXXXX, a random part), and notes what the home folder and
# the system's temporary folder hold, for the last check. Usage: suite_start.sh SUITE BUILD
set -euo pipefail
suite=$1 build=$(cd "$2" && pwd)
rm -rf "$suite"
mkdir -p "$suite"
run=$(mktemp -d "$suite/run.XXXXXX")
source "$(dirname "$0")/nothing_left_behind.sh"
touch "$run/started"
watched_entries "$build" | LC_ALL=C sort -z >"$run/before"
echo "PASS: run folder $run"
