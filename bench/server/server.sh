# Sourced by the server benchmarks: finds kardia-server (argument 1,
# KARDIA_SERVER or the newest build) and starts it on a free loopback port with
# a fresh data folder; start_server's arguments go to the server. Sets server,
# data, log, pid and base (the API base URL); the server and its folder go
# when the script exits. sign_in then sets cookie, signed in through the
# server's mail outbox. start_postgres makes a throw-away PostgreSQL cluster
# (sets database_url) and start_nginx serves a folder of static files (sets
# nginx_port); both go when the script exits too.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
server=${1:-${KARDIA_SERVER:-}}
if [[ -z $server ]]; then
  server=$(ls -t "$root"/../build*/server/kardia-server "$root"/build*/server/kardia-server 2>/dev/null | head -1 || true)
fi
[[ -x $server ]] || { echo "kardia-server not found; pass its path" >&2; exit 2; }

# What to stop and remove when the script exits, last added first.
cleanups=()
run_cleanups() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" >/dev/null 2>&1 || true; done
}
trap run_cleanups EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_server() {
  data=$(mktemp -d)
  log="$data/server.log"
  "$server" --listen 127.0.0.1:0 --data "$data" "$@" >"$log" 2>&1 &
  pid=$!
  cleanups+=('kill "$pid"; wait "$pid"; rm -rf "$data"')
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

# A cluster of Debian's newest PostgreSQL in a temporary folder on a free
# loopback port, trusting local connections, with an empty database
# "kardia". initdb refuses root, so as root it runs as the package's
# "postgres" user. Settings are PostgreSQL's defaults (fsync on) unless
# POSTGRES_SETTINGS adds some, e.g. "-c synchronous_commit=off".
start_postgres() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [[ -x $pg_bin/initdb ]] || { echo "PostgreSQL is not installed (scripts/setup installs it)" >&2; exit 2; }
  pg_dir=$(mktemp -d)
  pg_as=()
  if [[ $(id -u) -eq 0 ]]; then
    chown postgres: "$pg_dir"
    pg_as=(runuser -u postgres --)
  fi
  "${pg_as[@]}" "$pg_bin/initdb" -D "$pg_dir/db" -A trust -U postgres -E UTF8 --locale=C >"$pg_dir/initdb.log" 2>&1 ||
    { cat "$pg_dir/initdb.log" >&2; rm -rf "$pg_dir"; exit 1; }
  cleanups+=('rm -rf "$pg_dir"')
  pg_port=$(free_port)
  "${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/db" -o "-p $pg_port -k $pg_dir -h 127.0.0.1 ${POSTGRES_SETTINGS:-}" -l "$pg_dir/log" -w start >/dev/null ||
    { cat "$pg_dir/log" >&2; exit 1; }
  cleanups+=('"${pg_as[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/db" -m immediate -w stop')
  "${pg_as[@]}" "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U postgres kardia
  database_url="postgresql://postgres@127.0.0.1:$pg_port/kardia"
}

# nginx with one worker (like the server's one thread) serving the folder
# given as application/json, as a foreground process with its pid, logs and
# temporary files in the server's data folder. The files must be readable by
# nginx's workers, which may run as another user.
start_nginx() {
  local root=$1
  nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
  [[ -x $nginx_bin ]] || { echo "nginx is not installed (scripts/setup installs it)" >&2; exit 2; }
  nginx_port=$(free_port)
  cat >"$data/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $data/nginx.pid;
error_log $data/nginx.error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $data/nginx.tmp;
  proxy_temp_path $data/nginx.tmp;
  fastcgi_temp_path $data/nginx.tmp;
  uwsgi_temp_path $data/nginx.tmp;
  scgi_temp_path $data/nginx.tmp;
  server {
    listen 127.0.0.1:$nginx_port;
    root $root;
    default_type application/json;
  }
}
CONF
  "$nginx_bin" -c "$data/nginx.conf" -e "$data/nginx.error.log" &
  nginx_pid=$!
  cleanups+=('kill "$nginx_pid"; wait "$nginx_pid"')
  for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && return
    sleep 0.1
  done
  echo "nginx did not start:" >&2
  cat "$data/nginx.error.log" >&2
  exit 1
}

# Stops with a clear message when a tool the benchmark drives is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || [[ -x /usr/sbin/$tool ]] ||
      { echo "$tool is not installed (scripts/setup installs it)" >&2; exit 2; }
  done
}

# One wrk run with $threads, $connections and $duration: prints requests/s,
# p50, p99 and max in ms, and the number of requests.
wrk_measure() {
  local out
  out=$(wrk -t"$threads" -c"$connections" -d"$duration" --latency "$@")
  if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then echo "$out" >&2; echo "errors during $*" >&2; exit 1; fi
  python3 - "$out" <<'PY'
import re, sys
out = sys.argv[1]
def ms(label):
    value, unit = re.search(r'^\s*%s\s+([\d.]+)(us|ms|s)\s*$' % label, out, re.M).groups()
    return float(value) * {'us': 0.001, 'ms': 1.0, 's': 1000.0}[unit]
rps = float(re.search(r'^Requests/sec:\s+([\d.]+)', out, re.M).group(1))
count = int(re.search(r'^\s*(\d+) requests in', out, re.M).group(1))
value, unit = re.search(r'^\s*Latency\s+\S+\s+\S+\s+([\d.]+)(us|ms|s)', out, re.M).groups()
top = float(value) * {'us': 0.001, 'ms': 1.0, 's': 1000.0}[unit]
print(f'{rps:.0f} {ms("50%"):.2f} {ms("99%"):.2f} {top:.1f} {count}')
PY
}
