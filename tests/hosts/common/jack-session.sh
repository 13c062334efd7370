# Sourced by the host tests that run a JACK session of their own (a dummy JACK server and
# the programs around it, each started with setsid and its process id added to `pids`).

# JACK keeps a machine-wide registry of at most eight servers in /dev/shm, and a server
# that dies without unregistering holds its place for good. Where we may, the calling
# script runs again in a mount namespace with a /dev/shm of its own, so that neither
# stale servers of other runs nor this one's can get in the way.
# Usage: run_with_private_dev_shm "$0" "$@"
run_with_private_dev_shm() {
    if [ -z "${ROTANOVA_JACK_PRIVATE_SHM:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
        export ROTANOVA_JACK_PRIVATE_SHM=1
        exec unshare --mount --propagation private \
            bash -c 'mount -t tmpfs -o size=512m tmpfs /dev/shm && exec bash "$0" "$@"' "$@"
    fi
}

# Stops what the script started, newest first; each got its own process group, so the
# programs they started go with them. Runs when the script exits.
pids=()
stop_started() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM -- "-$pid" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}
trap stop_started EXIT
