#!/usr/bin/env bash
# Runs the accessibility-tree test on a virtual display, with a session bus
# and an accessibility bus of its own, so it never touches the desktop's.
#   run.sh KARDIA KARDIA_SERVER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KARDIA_A11Y_SESSION:-}" ]; then
  export KARDIA_A11Y_SESSION=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi

/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
trap 'kill "$launcher" 2>/dev/null; wait "$launcher" 2>/dev/null || true' EXIT

# The accessibility bus answers once the launcher has registered it.
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.1
done

# The system interpreter: pyatspi is a Debian package, not a pip one.
/usr/bin/python3 "$here/a11y.test.py" "$@"
