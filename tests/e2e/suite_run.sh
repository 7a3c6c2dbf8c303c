# A run of the end-to-end suite and what it keeps of itself. Each run has a folder of
# its own, run.XXXXXX with a random part, inside the suite's folder (E2E_SUITE_DIR, which
# ctest gives every test): two copies of the suite at the same path, in two roots on one
# machine, then never share a prefix's path. Beside the tests' folders it holds what the
# last check reads: the snapshot of the home and temporary folders taken before the
# first test, and the X displays the tests started.

# The folder of the running suite; for a test run on its own, the temporary folder.
suite_run_folder() {
    if [ -z "${E2E_SUITE_DIR:-}" ]; then
        echo "${TMPDIR:-/tmp}"
        return 0
    fi
    local runs=("$E2E_SUITE_DIR"/run.*)
    if [ "${#runs[@]}" != 1 ] || [ ! -d "${runs[0]}" ]; then
        echo "FAIL: not one run folder in $E2E_SUITE_DIR (${runs[*]})" >&2
        return 1
    fi
    echo "${runs[0]}"
}

# record_display NUMBER PID: an X server this run started, for the last check.
record_display() {
    [ -n "${E2E_SUITE_DIR:-}" ] || return 0
    echo "$1 $2" >>"$(suite_run_folder)/displays"
}

# x_leftovers NUMBER PID: the socket and lock files of display NUMBER that are still
# there although its server PID has ended; an X server ended hard leaves them. The lock
# names the server that holds the display, so files of a later server on the same
# number (another user's) are not listed.
x_leftovers() {
    local number=$1 pid=$2 lock="/tmp/.X$1-lock" holder=""
    kill -0 "$pid" 2>/dev/null && return 0
    if [ -e "$lock" ]; then
        read -r holder <"$lock" 2>/dev/null || true
        [ "$holder" == "$pid" ] || return 0
        echo "$lock"
    fi
    [ ! -e "/tmp/.X11-unix/X$number" ] || echo "/tmp/.X11-unix/X$number"
}
