#!/usr/bin/env bash
# The two library reads the application makes most, "tag/get" and
# "item/getByTag/{id}", against nginx serving the very same bodies as static
# files: the ratio says how close the server's cached answers come to the
# cheapest possible answer on this machine. Starts a seeded kardia-server and
# an nginx of its own (one worker, like the server's one thread) on free
# loopback ports, signs in through the outbox and loads each with wrk.
#
#   bench/server/versus.nginx.sh [path/to/kardia-server]
#
# Settings: DURATION (default 10s), THREADS (1), CONNECTIONS (16), RUNS (2),
# SERVER_ARGS (added to the server's command line, e.g. --database URL).
set -euo pipefail

source "$(dirname "$0")/server.sh"
require_tools wrk nginx curl python3

duration=${DURATION:-10s}
threads=${THREADS:-1}
connections=${CONNECTIONS:-16}
runs=${RUNS:-2}

start_server ${SERVER_ARGS:-}

sign_in

tags=$(curl -sf -H "Cookie: $cookie" "${base}tag/get")
tag=$(python3 -c 'import json,sys; print(max(json.loads(sys.argv[1]), key=lambda t: t["count"])["id"])' "$tags")
paths=(tag/get "item/getByTag/$tag")

# The same bodies as files, and an nginx that serves them. The files sit
# outside the server's private folder: nginx's workers may run as another user.
static=$(mktemp -d)
cleanups+=('rm -rf "$static"')
chmod 755 "$static"
for path in "${paths[@]}"; do
  mkdir -p "$static/$(dirname "$path")"
  curl -sf -H "Cookie: $cookie" "${base}${path}" >"$static/$path"
done
chmod -R a+rX "$static"
start_nginx "$static"

echo "kardia-server $(basename "$server") ${SERVER_ARGS:-(SQLite)} vs nginx $("$nginx_bin" -v 2>&1 | sed 's/.*\///'): wrk -t$threads -c$connections -d$duration, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-22s %4s %10s %8s %8s %10s %8s %8s %7s\n' endpoint run kardia/s p50ms p99ms nginx/s p50ms p99ms ratio
for path in "${paths[@]}"; do
  for run in $(seq "$runs"); do
    kardia=$(wrk_measure -H "Cookie: $cookie" "${base}${path}")
    nginx=$(wrk_measure "http://127.0.0.1:$nginx_port/$path")
    read -r k_rps k_p50 k_p99 _ <<<"$kardia"
    read -r n_rps n_p50 n_p99 _ <<<"$nginx"
    ratio=$(python3 -c "print(f'{$k_rps / $n_rps:.2f}')")
    printf '%-22s %4s %10s %8s %8s %10s %8s %8s %7s\n' "$path" "$run" "$k_rps" "$k_p50" "$k_p99" "$n_rps" "$n_p50" "$n_p99" "$ratio"
  done
done
