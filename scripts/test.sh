#!/usr/bin/env bash
# Runs every test: the native core under AddressSanitizer and UBSan, then the real
# module in the stand-in game under Wine and the Visual Studio build's code compiled by
# clang in MSVC mode, then a short fuzzing run of the scanner (about 30 s; clang and
# its libFuzzer runtime are installed when missing). A failed step does not stop the
# steps after it; the end says what each step came to, and the command fails if any
# step did not pass.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"

# The steps in order, and what each came to, for the summary.
steps=("native core tests" "end-to-end tests under Wine" "fuzzing the scanner")
declare -A outcome=()

# summary [WHY]: one line per step, passed, failed or not run (with WHY, or "not
# reached"); false unless every step passed.
summary() {
    local name failed=0
    echo "== summary"
    for name in "${steps[@]}"; do
        case ${outcome[$name]:-not run} in
            passed) echo "passed:   $name" ;;
            failed*) echo "FAILED:   $name: ${outcome[$name]#failed: }"; failed=1 ;;
            *) echo "NOT RUN:  $name: ${1:-not reached}"; failed=1 ;;
        esac
    done
    if [ "$failed" == 0 ]; then echo "All steps passed."; else echo "Not all steps passed: see above."; fi
    return "$failed"
}
trap 'echo; summary "interrupted"; exit 130' INT
trap 'summary "ended by a signal"; exit 143' TERM

# step NAME WHAT COMMAND...: runs one part of a step. A part that fails makes the step
# failed, with WHAT and its exit code, and the step's later parts are not run.
step() {
    local name=$1 what=$2 status=0
    shift 2
    [[ ${outcome[$name]:-} != failed* ]] || return 1
    "$@" || status=$?
    if [ "$status" == 0 ]; then
        outcome[$name]=passed
        return 0
    fi
    outcome[$name]="failed: $what (exit code $status)"
    return 1
}

# In a subshell: ensure_packages ends its shell when it cannot install.
read -ra fuzz_packages <<<"$(fuzz_packages)"
if ! (ensure_packages g++ "${MODULE_PACKAGES[@]}" libgtest-dev xvfb xdotool x11-utils tmux e2fsprogs \
        clang "${fuzz_packages[@]}"); then
    summary "the Debian packages the tests need are not installed (see above)"
    exit 1
fi

jobs=$(nproc)

echo "== native core tests"
step "${steps[0]}" "configuring build/native" \
    cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
    step "${steps[0]}" "building build/native" cmake --build "$root/build/native" -j"$jobs" >/dev/null &&
    step "${steps[0]}" "some tests did not pass" ctest --test-dir "$root/build/native" --output-on-failure -j"$jobs"

echo "== end-to-end tests under Wine, and the code compiled as MSVC would"
step "${steps[1]}" "configuring build/win32" cmake -S "$root" -B "$root/build/win32" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    step "${steps[1]}" "building build/win32" cmake --build "$root/build/win32" -j"$jobs" >/dev/null &&
    step "${steps[1]}" "some tests did not pass" ctest --test-dir "$root/build/win32" --output-on-failure -j4

echo "== fuzzing the scanner against the plain walk"
step "${steps[2]}" "a finding, or the fuzzer could not be built" bash "$root/scripts/fuzz.sh"

summary
