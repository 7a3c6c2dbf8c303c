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

# x_socket_id NUMBER: display NUMBER's socket file as its inode and change time, or
# "none". A server makes the file anew when it starts; an inode number alone can come
# back for a later server's file.
x_socket_id() {
    stat -c '%i-%.9Z' "/tmp/.X11-unix/X$1" 2>/dev/null || echo none
}

# A process listens on display NUMBER's socket file.
x_socket_served() {
    local line
    while read -r line; do
        [[ $line == *" /tmp/.X11-unix/X$1" ]] && return 0
    done </proc/net/unix
    return 1
}

# record_display NUMBER PID SOCKET_ID: an X server this run started, for the last check.
record_display() {
    [ -n "${E2E_SUITE_DIR:-}" ] || return 0
    echo "$1 $2 $3" >>"$(suite_run_folder)/displays"
}

# x_leftovers NUMBER PID SOCKET_ID: the socket and lock files that the X server PID made
# for display NUMBER and left behind, as one ended hard does. The socket is that server's
# when it is the same file (SOCKET_ID) and nothing listens on it, the lock when it names
# PID; a later server's files on the same number (another user's) are never listed.
x_leftovers() {
    local number=$1 pid=$2 socket_id=$3 lock="/tmp/.X$1-lock" holder=""
    kill -0 "$pid" 2>/dev/null && return 0
    if [ -e "$lock" ]; then
        read -r holder <"$lock" 2>/dev/null || true
        [ "$holder" != "$pid" ] || echo "$lock"
    fi
    if [ "$socket_id" != none ] && [ "$(x_socket_id "$number")" == "$socket_id" ] &&
        ! x_socket_served "$number"; then
        echo "/tmp/.X11-unix/X$number"
    fi
}
