#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own, for the tests that need real windows (a tool-tip laid over
# the grid by the X server). The server takes the first free display and says which once it accepts clients; it
# ends with the program, and ends by itself once its last client has gone should this script be killed first.
#
#   tests/support/run-under-xvfb.sh PROGRAM [ARGS...]
#
# Without Xvfb (Debian package xvfb) it says so and exits with 77, which the test registration reads as skipped.
set -u

if [ $# -lt 1 ]; then
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed (Debian package xvfb): not run on an X server"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/run-under-xvfb.XXXXXX")
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

mkfifo "$scratch/display"
# The screen of the offscreen platform the other tests use: 1024 x 768.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -terminate 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
# The display number comes once the server accepts clients; a server that fails closes the pipe without one.
display=
read -r -t 60 display <"$scratch/display"
if [ -z "$display" ]; then
    echo "Xvfb did not start:"
    cat "$scratch/xvfb.log"
    exit 1
fi

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
