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
# accepts connections, so two runs never race for one number. -noreset keeps
# it as it is when its last client leaves: by default the server then resets,
# and a reset drops every client that connects meanwhile. The accessibility
# library opens the display just to read the bus address and closes it again,
# so the application, starting at that moment, lost its display.
display_file=$(mktemp)
xvfb_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>"$xvfb_log" &
xvfb=$!
launcher=
cleanup() {
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null && wait "$launcher" 2>/dev/null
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

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!

# The accessibility bus answers once the launcher has registered it.
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done

# The system interpreter: pyatspi is a Debian package, not a pip one.
/usr/bin/python3 "$here/a11y.test.py" "$@"
