#!/usr/bin/env bash
# Runs before every other end-to-end test: makes the suite's folder afresh with this
# run's folder in it (run.XXXXXX, a random part), and notes when the run started, for
# the last check. Usage: suite_start.sh SUITE BUILD
set -euo pipefail
suite=$1
rm -rf "$suite"
mkdir -p "$suite"
run=$(mktemp -d "$suite/run.XXXXXX")
touch "$run/started"
echo "PASS: run folder $run"
