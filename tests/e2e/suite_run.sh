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

# x_socket_inode NUMBER: the inode of display NUMBER's socket file, or "none". A server
# makes the file anew when it starts, so the inode tells one server's file from another's.
x_socket_inode() {
    stat -c %i "/tmp/.X11-unix/X$1" 2>/dev/null || echo none
}

# record_display NUMBER PID INODE: an X server this run started, for the last check.
record_display() {
    [ -n "${E2E_SUITE_DIR:-}" ] || return 0
    echo "$1 $2 $3" >>"$(suite_run_folder)/displays"
}

# x_leftovers NUMBER PID INODE: the socket and lock files that the X server PID made for
# display NUMBER and left behind, as one ended hard does. The socket is that server's
# when it is the same file (INODE), the lock when it names PID; a later server's files on
# the same number (another user's) are not listed.
x_leftovers() {
    local number=$1 pid=$2 inode=$3 lock="/tmp/.X$1-lock" holder=""
    kill -0 "$pid" 2>/dev/null && return 0
    if [ -e "$lock" ]; then
        read -r holder <"$lock" 2>/dev/null || true
        [ "$holder" != "$pid" ] || echo "$lock"
    fi
    [ "$inode" == none ] || [ "$(x_socket_inode "$number")" != "$inode" ] ||
        echo "/tmp/.X11-unix/X$number"
}
