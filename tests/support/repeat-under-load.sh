#!/usr/bin/env bash
# Runs one test binary's filter again and again on two cores while a CPU load runs on the same cores, and stops at
# the first failure: a test that decides by the line's order passes every run, one that leans on the program's
# speed does not.
#
#   tests/support/repeat-under-load.sh BINARY FILTER [RUNS] [CORES]
#   tests/support/repeat-under-load.sh build/test/test_link 'Devices/DeviceBehaviours.*' 30
#
# RUNS defaults to 30, CORES (a taskset list) to 0,1. The load is stress-ng when it is installed, else two busy
# loops per core. The log of the failing run is kept; its path is printed.
set -u

if [ $# -lt 2 ]; then
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
binary=$1
filter=$2
runs=${3:-30}
cores=${4:-0,1}

if [ ! -x "$binary" ]; then
    echo "not an executable: $binary" >&2
    exit 2
fi

load_pids=()
stop_load() {
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap stop_load EXIT INT TERM

core_count=$(taskset -c "$cores" nproc)
if command -v stress-ng >/dev/null; then
    taskset -c "$cores" stress-ng --cpu $((core_count * 2)) --quiet &
    load_pids+=($!)
else
    for _ in $(seq $((core_count * 2))); do
        taskset -c "$cores" yes >/dev/null &
        load_pids+=($!)
    done
fi

log=$(mktemp "${TMPDIR:-/tmp}/repeat-under-load.XXXXXX")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for run in $(seq "$runs"); do
    start=$(date +%s.%N)
    # In the background, so that a stop signal reaches the trap and ends the load.
    taskset -c "$cores" "$binary" --gtest_filter="$filter" >"$log" 2>&1 &
    if ! wait $!; then
        grep -E -A8 '^[^ ]+:[0-9]+: Failure' "$log" | head -60
        echo "run $run of $runs failed under load on cores $cores; the whole log: $log"
        exit 1
    fi
    echo "run $run of $runs passed"
done
rm -f "$log"
echo "all $runs runs passed under load on cores $cores"
