# Sourced by the server benchmarks: finds kardia-server (argument 1,
# KARDIA_SERVER or the newest build) and starts it on a free loopback port with
# a fresh data folder; start_server's arguments go to the server. Sets server,
# data, log, pid and base (the API base URL); the server and its folder go
# when the script exits. sign_in then sets cookie, signed in through the
# server's mail outbox.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=${1:-${KARDIA_SERVER:-}}
if [[ -z $server ]]; then
  server=$(ls -t "$root"/../build*/server/kardia-server "$root"/build*/server/kardia-server 2>/dev/null | head -1 || true)
fi
[[ -x $server ]] || { echo "kardia-server not found; pass its path" >&2; exit 2; }

start_server() {
  data=$(mktemp -d)
  log="$data/server.log"
  "$server" --listen 127.0.0.1:0 --data "$data" "$@" >"$log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
  base=
  for _ in $(seq 100); do
    base=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$log" | head -1 || true)
    [[ -n $base ]] && break
    sleep 0.1
  done
  [[ -n $base ]] || { echo "the server did not start:" >&2; cat "$log" >&2; exit 1; }
}

sign_in() {
  local email=bench@example.org code
  curl -sf -X POST -H 'Content-Type: application/json' -d "{\"email\":\"$email\"}" "${base}user/emailAuthLink" >/dev/null
  code=$(sed -n 's/^X-Kardia-Code: //p' "$data"/outbox/*.eml | tail -1)
  cookie=$(curl -sf -D - -o /dev/null -X POST -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"token\":\"$code\"}" "${base}user/authenticate" |
    sed -n 's/^[Ss]et-[Cc]ookie: \(token=[^;]*\).*/\1/p')
  [[ -n $cookie ]] || { echo "signing in failed" >&2; exit 1; }
}
