#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: tools/display.sh COMMAND [ARGS...]
# Xvfb picks a free display number itself and reports it (-displayfd), so that tests started
# side by side never race for a number or for each other's authorisation cookie. The server
# listens on a local socket only, admits only holders of its own cookie, and ends with the
# command.
set -euo pipefail

dir=$(mktemp -d)
server=""

finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap finish EXIT

# The server takes every cookie in its file whatever the display; clients look one up by
# display, so the entry for the real number is added once that is known.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
: >"$dir/auth"
xauth -q -f "$dir/auth" add :0 . "$cookie"

# QVN_DISPLAY_SCREEN names another size, for tests whose windows need more room.
Xvfb -displayfd 3 -auth "$dir/auth" -screen 0 "${QVN_DISPLAY_SCREEN:-1920x1080x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!

# The number arrives with a line end once the server accepts connections.
until grep -q $'\n' "$dir/display" 2>/dev/null; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "display.sh: Xvfb did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.05
done

display=":$(head -n 1 "$dir/display")"
xauth -q -f "$dir/auth" add "$display" . "$cookie"

status=0
DISPLAY="$display" XAUTHORITY="$dir/auth" "$@" || status=$?
exit "$status"
