#!/usr/bin/env bash
# Throughput and tail latency of the two library reads the application makes
# most: "tag/get" and "item/getByTag/{id}". Starts a seeded kardia-server on a
# free loopback port with a fresh data folder, signs in through the outbox,
# then loads each endpoint with wrk from this separate process.
#
#   bench/server/run.sh [path/to/kardia-server]
#
# Settings: DURATION (default 30s), THREADS (2), CONNECTIONS (16).
set -euo pipefail

source "$(dirname "$0")/server.sh"
command -v wrk >/dev/null || { echo "wrk is not installed (Debian package wrk)" >&2; exit 2; }

duration=${DURATION:-30s}
threads=${THREADS:-2}
connections=${CONNECTIONS:-16}

start_server

sign_in

# The tag with the most items, so getByTag answers with its largest list.
tags=$(curl -sf -H "Cookie: $cookie" "${base}tag/get")
tag=$(python3 -c 'import json,sys; print(max(json.loads(sys.argv[1]), key=lambda t: t["count"])["id"])' "$tags")
items=$(curl -sf -H "Cookie: $cookie" "${base}item/getByTag/$tag" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')

echo "kardia-server $(basename "$server") on $base: wrk -t$threads -c$connections -d$duration, $(nproc) cores"
printf '%-28s %12s %10s %10s\n' endpoint requests/s p50 p99
for path in tag/get "item/getByTag/$tag"; do
  out=$(wrk -t"$threads" -c"$connections" -d"$duration" --latency -H "Cookie: $cookie" "${base}${path}")
  if grep -q 'Non-2xx' <<<"$out"; then echo "$out" >&2; echo "errors during $path" >&2; exit 1; fi
  rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  label=$path
  [[ $path == item/* ]] && label="$path ($items items)"
  printf '%-28s %12s %10s %10s\n' "$label" "$rps" "$p50" "$p99"
done
