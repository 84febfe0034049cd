#!/usr/bin/env bash
# xserver.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]
#
# Runs COMMAND against an X server of its own (Xvfb), as xvfb-run -a does, but
# without its races when many tests start servers at once:
#  - the server picks its display itself (-displayfd): a number is taken only
#    if its sockets can be bound, where xvfb-run guesses a free one from the
#    lock files in /tmp, which do not show a server started in another root
#    (the package test's) or one starting at the same moment;
#  - it never resets between clients (-noreset), so a tool that connects and
#    leaves while the game opens its window does not restart the server under
#    it;
#  - only this run's cookie may connect, and nothing listens on TCP.
# COMMAND's status is this script's; a server that does not start is status 1
# with the server's own words.
set -u
screen=${1:?usage: xserver.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]}
shift
[ $# -gt 0 ] || { echo "usage: xserver.sh WIDTHxHEIGHTxDEPTH COMMAND [ARG...]" >&2; exit 2; }
for tool in Xvfb xauth mcookie; do
    command -v "$tool" >/dev/null || { echo "xserver.sh: $tool is not installed" >&2; exit 1; }
done
dir=$(mktemp -d -t xserver.XXXXXX)
server=""
command_pid=""
finish() {
    [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server reads every cookie in its file whatever display it names; the
# clients' file is written once the number is known.
cookie=$(mcookie)
touch "$dir/server" "$dir/client"
xauth -q -f "$dir/server" add :0 . "$cookie" 2>"$dir/xauth.log" ||
    { echo "xserver.sh: xauth failed: $(cat "$dir/xauth.log")" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$dir/server" \
    3>"$dir/display" </dev/null >"$dir/server.log" 2>&1 &
server=$!

# The number (and a newline) is written once the server accepts connections.
number=""
for _ in $(seq 300); do
    if [ "$(wc -l <"$dir/display")" -gt 0 ]; then
        number=$(tr -dc 0-9 <"$dir/display")
        [ -n "$number" ] && break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$number" ]; then
    echo "xserver.sh: Xvfb did not start (-screen 0 $screen): $(tail -c 1000 "$dir/server.log")" >&2
    exit 1
fi
xauth -q -f "$dir/client" add ":$number" . "$cookie" 2>"$dir/xauth.log" ||
    { echo "xserver.sh: xauth failed: $(cat "$dir/xauth.log")" >&2; exit 1; }

# In the background so that a TERM (from timeout) stops it and the server;
# standard input stays the caller's.
DISPLAY=":$number" XAUTHORITY="$dir/client" "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=""
exit "$status"
