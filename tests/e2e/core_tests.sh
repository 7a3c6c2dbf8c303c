#!/usr/bin/env bash
# The core's GoogleTest tests built as a Windows program, against the module's Windows
# twins, run in this test's prefix: every case that is not native-only passes there
# (tests/CMakeLists.txt leaves those out), and none is skipped. Needs the build's
# core_tests.exe (GoogleTest found, or built from its source).
source "$(dirname "$0")/lib.sh" "$1"

tests_exe=$BUILD_DIR/tests/core_tests.exe
[ -f "$tests_exe" ] || fail "no core tests at $tests_exe (configure with GoogleTest)"
# The list-file tests make their folders in the prefix's temporary folder.
set +e
timeout 280 wine "$tests_exe" --gtest_brief=1 "--gtest_filter=${DVARCONSOLE_CORE_TESTS_FILTER:-*}" \
    >tests.raw 2>&1
rc=$?
set -e
tr -d '\r' <tests.raw >tests.txt
cat tests.txt
[ "$rc" == 0 ] || fail "the core tests under Wine exited with $rc"
grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?\.' tests.txt || fail "no passed tests reported"
! grep -q '^\[  SKIPPED \]' tests.txt || fail "tests were skipped on Windows"
pass "the core tests passed under Wine: $(grep -E '^\[  PASSED  \]' tests.txt)"
