#!/usr/bin/env bash
# Runs the accessibility-tree test on a virtual display, with a session bus
# and an accessibility bus of its own, so it never touches the desktop's.
#   run.sh KARDIA KARDIA_SERVER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KARDIA_A11Y_SESSION:-}" ]; then
  export KARDIA_A11Y_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

# A display of its own: Xvfb picks a free number and writes it once it
# accepts connections, so two runs never race for one number. -noreset: by
# default the server resets whenever its last client leaves, and the bus
# launcher and the accessibility library in the test each open the display
# only for a moment; a reset refuses or drops whoever connects meanwhile (the
# application, the registry daemon that types), and clears the root window's
# properties.
display_file=$(mktemp)
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>"$xvfb_log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -f "$display_file" "$xvfb_log"
  return 0
}
trap cleanup EXIT
for _ in $(seq 1 300); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$xvfb_log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

# The session bus starts the one bus launcher on this first call and answers
# once the accessibility bus runs. (A launcher started by hand as well raced
# the one this call activates for the bus's name.)
dbus-send --session --print-reply --reply-timeout=30000 --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress >/dev/null

# The system interpreter: pyatspi is a Debian package, not a pip one.
/usr/bin/python3 "$here/a11y.test.py" "$@"
