# A run of the end-to-end suite and what it keeps of itself. Each run has a folder of
# its own, run.XXXXXX with a random part, inside the suite's folder (E2E_SUITE_DIR, which
# ctest gives every test): two copies of the suite at the same path, in two roots on one
# machine, then never share a prefix's path. Beside the tests' folders it holds what the
# last check reads: when the run started, the X displays the tests started and the
# names of their prefixes' server folders.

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

# record_server_folder NAME: a folder the server of a prefix of this run makes (Wine
# names it after the prefix: server-DEV-INODE, and Debian's Wine wine-XXXXXX under /tmp
# around it), for the last check.
record_server_folder() {
    [ -n "${E2E_SUITE_DIR:-}" ] || return 0
    echo "$1" >>"$(suite_run_folder)/servers"
}

# x_leftovers NUMBER PID: the lock file that the X server PID made for display NUMBER
# and left behind, as one ended hard does: the lock when it names PID, so a later
# server's lock on the same number (another user's) is never listed. The server listens
# on its abstract socket alone and makes no socket file.
x_leftovers() {
    local pid=$2 lock="/tmp/.X$1-lock" holder=""
    kill -0 "$pid" 2>/dev/null && return 0
    if [ -e "$lock" ]; then
        read -r holder <"$lock" 2>/dev/null || true
        [ "$holder" != "$pid" ] || echo "$lock"
    fi
}
