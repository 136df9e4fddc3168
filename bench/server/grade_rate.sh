#!/usr/bin/env bash
# Throughput and tail latency of "POST practice/Grade", every request a new
# grade event (its own v4 UUID) for the items of one user's list in turn,
# beside nginx answering a static file of the same size on this machine.
# Starts a kardia-server on a free loopback port with a fresh data folder
# (on SQLite, or on a throw-away PostgreSQL cluster), signs in through the
# outbox, puts ITEMS items on the list and loads it with wrk.
#
#   bench/server/grade_rate.sh [path/to/kardia-server]
#
# Settings: DURATION (default 10s), THREADS (1), CONNECTIONS (16), RUNS (2),
# ITEMS (100), DATABASE (sqlite or postgres), AT: "rising" (default; each
# event later than the one before, the path of a device grading) or "fixed"
# (every event at the same millisecond, so about half land before an
# item's latest and the item is folded again from its first event),
# POSTGRES_SETTINGS (see server.sh).
set -euo pipefail

source "$(dirname "$0")/server.sh"
require_tools wrk nginx curl python3

duration=${DURATION:-10s}
threads=${THREADS:-1}
connections=${CONNECTIONS:-16}
runs=${RUNS:-2}
items=${ITEMS:-100}
database=${DATABASE:-sqlite}
at_mode=${AT:-rising}
[[ $at_mode == rising || $at_mode == fixed ]] || { echo "AT is rising or fixed, got $at_mode" >&2; exit 2; }

server_args=()
case $database in
  sqlite) ;;
  postgres)
    start_postgres
    server_args=(--database "$database_url")
    ;;
  *) echo "DATABASE is sqlite or postgres, got $database" >&2; exit 2 ;;
esac

start_server "${server_args[@]}"

sign_in

ids=()
for n in $(seq "$items"); do
  body="{\"item\":{\"id\":0,\"title\":\"Graded $n\",\"content\":\"Text $n to learn by heart.\"},\"tags\":[]}"
  ids+=("$(curl -sf -X POST -H 'Content-Type: application/json' -H "Cookie: $cookie" -d "$body" "${base}item/Create" |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["item"]["id"])')")
done

# One grade by hand: its answer, as a file, is what nginx serves.
static=$(mktemp -d)
cleanups+=('rm -rf "$static"')
chmod 755 "$static"
# Two hours ago: before every event of the load, so it never makes them late.
now=$(date -u -d '2 hours ago' +%Y-%m-%dT%H:%M:%S.000Z)
curl -sf -X POST -H 'Content-Type: application/json' -H "Cookie: $cookie" \
  -d "{\"id\":\"$(python3 -c 'import uuid; print(uuid.uuid4())')\",\"itemId\":${ids[0]},\"grade\":4,\"at\":\"$now\"}" \
  "${base}practice/Grade" >"$static/grade.json"
chmod -R a+rX "$static"
start_nginx "$static"

cat >"$data/grade.lua" <<'LUA'
-- Each request a grade event of its own: a v4 UUID, the next item and a time
-- within the server's window (not more than a day ahead).
local items = {}
for id in string.gmatch(os.getenv("GRADE_ITEMS"), "%d+") do items[#items + 1] = id end
local rising = os.getenv("GRADE_AT") ~= "fixed"
local startMs = tonumber(os.getenv("GRADE_FROM_MS"))
local sent = 0

wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Cookie"] = os.getenv("GRADE_COOKIE")

-- Each thread its own random sequence and its own milliseconds.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("offset", threads)
end

function init(args)
  math.randomseed(os.time() * 1000 + (offset or 0))
end

local function uuid()
  local b = {}
  for i = 1, 16 do b[i] = math.random(0, 255) end
  b[7] = 64 + b[7] % 16   -- version 4
  b[9] = 128 + b[9] % 64  -- variant 1
  return string.format("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", unpack(b))
end

local function stamp(ms)
  return os.date("!%Y-%m-%dT%H:%M:%S", math.floor(ms / 1000)) .. string.format(".%03dZ", ms % 1000)
end

function request()
  sent = sent + 1
  local at = rising and startMs + sent * 8 + (offset or 0) or startMs
  local body = string.format('{"id":"%s","itemId":%s,"grade":%d,"at":"%s"}',
    uuid(), items[sent % #items + 1], math.random(1, 6), stamp(at))
  return wrk.format(nil, nil, nil, body)
end
LUA

# The user's journal rows, counted page by page.
journal_rows() {
  python3 - "$base" "$cookie" <<'PY'
import json, sys, urllib.request
base, cookie = sys.argv[1], sys.argv[2]
rows, after = 0, None
while True:
    url = base + 'practice/History' + (f'?after={after}' if after else '')
    page = json.load(urllib.request.urlopen(urllib.request.Request(url, headers={'Cookie': cookie})))
    rows += len(page['rows'])
    after = page['next']
    if after is None:
        print(rows)
        break
PY
}

label=$database
[[ $database == postgres ]] && label="PostgreSQL $(basename "$(dirname "$pg_bin")") ${POSTGRES_SETTINGS:-(defaults)}"
echo "practice/Grade of kardia-server $(basename "$server") on $label, $items items, at $at_mode, vs GET of a" \
  "$(wc -c <"$static/grade.json")-byte file from nginx $("$nginx_bin" -v 2>&1 | sed 's/.*\///'):" \
  "wrk -t$threads -c$connections -d$duration, $(nproc) cores"
printf '%4s %6s %10s %8s %8s %8s %10s %8s %8s %8s %7s\n' run load grade/s p50ms p99ms maxms nginx/s p50ms p99ms maxms ratio
[[ $threads -le 8 ]] || { echo "THREADS is at most 8 (each thread's events take every 8th millisecond)" >&2; exit 2; }
# Each run's events start after the last run's, an hour ago at first.
from_ms=$(( ($(date +%s) - 3600) * 1000 ))
sent=0
for run in $(seq "$runs"); do
  load=$(cut -d' ' -f1 /proc/loadavg)
  kardia=$(GRADE_ITEMS="${ids[*]}" GRADE_COOKIE="$cookie" GRADE_AT="$at_mode" GRADE_FROM_MS="$from_ms" \
    wrk_measure -s "$data/grade.lua" "${base}practice/Grade")
  nginx=$(wrk_measure "http://127.0.0.1:$nginx_port/grade.json")
  read -r k_rps k_p50 k_p99 k_max k_count <<<"$kardia"
  read -r n_rps n_p50 n_p99 n_max _ <<<"$nginx"
  sent=$((sent + k_count))
  from_ms=$((from_ms + (k_count + connections + 1) * 8))
  ratio=$(python3 -c "print(f'{$k_rps / $n_rps:.2f}')")
  printf '%4s %6s %10s %8s %8s %8s %10s %8s %8s %8s %7s\n' "$run" "$load" "$k_rps" "$k_p50" "$k_p99" "$k_max" "$n_rps" "$n_p50" "$n_p99" "$n_max" "$ratio"
done
# wrk counts the answers it read; a few sent as it stopped may be kept too.
echo "grade events answered: $sent; journal rows: $(journal_rows) (one more for the grade by hand, and up to one per connection still in flight when wrk stopped)"
