# prefix_processes DIR: the ids of this root's processes whose WINEPREFIX is DIR or lies
# under it, this shell and its subshell left out. A process is this root's when its
# /proc/PID/root is the same directory as ours: two chroots or containers on one machine
# share the process table, and a copy of the suite at the same path in another root has
# prefixes of the same text. Read with builtins only, so that the listing starts no
# process that would be listed itself.
prefix_processes() {
    local root=$1 entry pid variables variable
    for entry in /proc/[0-9]*; do
        pid=${entry#/proc/}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
        [ "$entry/root/" -ef "/proc/$$/root/" ] 2>/dev/null || continue
        variables=()
        { mapfile -d '' variables <"$entry/environ"; } 2>/dev/null || continue
        for variable in "${variables[@]}"; do
            if [ "$variable" == "WINEPREFIX=$root" ] || [[ $variable == "WINEPREFIX=$root/"* ]]; then
                echo "$pid"
                break
            fi
        done
    done
    return 0
}
