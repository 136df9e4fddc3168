#!/usr/bin/env bash
# A bounded soak of kardia-server on loopback: a seeded server on a free
# port with a fresh data folder, several clients each signed in as their own
# user sending a mix of reads, writes and malformed requests for a given
# time, then the figures: answers by status, 5xx, failed connections,
# whether the server is still alive, its memory before and after, and p50,
# p99 and max per endpoint. It stops by itself; not part of the test suite.
#
#   bench/server/soak.sh [path/to/kardia-server]
#
# Settings: DURATION in seconds or with s/m/h (default 10m), CLIENTS (4).
# Exits 1 when any answer was a 5xx, a connection failed or the server died.
set -euo pipefail

source "$(dirname "$0")/server.sh"
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 2; }

duration=${DURATION:-10m}
case $duration in
  *h) seconds=$(( ${duration%h} * 3600 )) ;;
  *m) seconds=$(( ${duration%m} * 60 )) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "DURATION must be a positive time, got $duration" >&2; exit 2; }
clients=${CLIENTS:-4}

start_server

echo "soak of $(basename "$server") on $base: $clients clients for ${seconds}s, $(nproc) cores"
# The driver's own deadline ends the load; timeout is only the backstop.
status=0
timeout --signal=KILL $((seconds + 120)) python3 - "$base" "$data" "$pid" "$seconds" "$clients" <<'PY' || status=$?
import http.client, json, os, random, socket, sys, threading, time, urllib.parse, uuid

base, data, pid, seconds, clients = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
url = urllib.parse.urlparse(base)
host, port = url.hostname, url.port
deadline = time.monotonic() + seconds

def memory():
    """Resident and peak memory of the server in MiB, or None once it is gone."""
    try:
        fields = dict(line.split(':', 1) for line in open(f'/proc/{pid}/status'))
    except OSError:
        return None
    return int(fields['VmRSS'].split()[0]) / 1024, int(fields['VmHWM'].split()[0]) / 1024

lock = threading.Lock()
latencies = {}      # endpoint -> [seconds]
statuses = {}       # endpoint -> {status: count}
failures = {}       # endpoint -> count of requests without an answer

def record(endpoint, status, elapsed):
    with lock:
        if status is None:
            failures[endpoint] = failures.get(endpoint, 0) + 1
            return
        latencies.setdefault(endpoint, []).append(elapsed)
        counts = statuses.setdefault(endpoint, {})
        counts[status] = counts.get(status, 0) + 1

class Client:
    def __init__(self, number):
        self.connection = None
        self.cookie = None
        self.email = f'soak-{number}@example.org'
        self.items = []     # ids this client created, newest last
        self.rng = random.Random(number)

    def request(self, endpoint, method, path, body=None, cookie=True, headers=None):
        all_headers = dict(headers or {})
        if body is not None:
            all_headers.setdefault('Content-Type', 'application/json')
        if cookie and self.cookie:
            all_headers['Cookie'] = self.cookie
        for attempt in (1, 2):
            if self.connection is None:
                self.connection = http.client.HTTPConnection(host, port, timeout=30)
            started = time.monotonic()
            try:
                self.connection.request(method, path, body=body, headers=all_headers)
                response = self.connection.getresponse()
                payload = response.read()
                elapsed = time.monotonic() - started
                if response.getheader('Connection', '').lower() == 'close':
                    self.connection.close()
                    self.connection = None
                record(endpoint, response.status, elapsed)
                return response.status, payload, response
            except (http.client.HTTPException, OSError):
                self.connection.close()
                self.connection = None
                # A kept-alive connection the server closed meanwhile: once more on a new one.
                if attempt == 2:
                    record(endpoint, None, 0)
        return None, b'', None

    def newest_code(self):
        outbox = os.path.join(data, 'outbox')
        for name in sorted(os.listdir(outbox), reverse=True):
            text = open(os.path.join(outbox, name), encoding='utf-8').read()
            if text.startswith(f'To: {self.email}\n'):
                for line in text.splitlines():
                    if line.startswith('X-Kardia-Code: '):
                        return line.split(': ', 1)[1]
        return None

    def sign_in(self):
        self.request('POST user/emailAuthLink', 'POST', '/user/emailAuthLink', json.dumps({'email': self.email}))
        body = json.dumps({'email': self.email, 'token': self.newest_code()})
        status, _, response = self.request('POST user/authenticate', 'POST', '/user/authenticate', body)
        if status != 200:
            raise SystemExit(f'{self.email} could not sign in: {status}')
        self.cookie = response.getheader('Set-Cookie').split(';', 1)[0]

    # Reads
    def tags(self):
        status, payload, _ = self.request('GET tag/get', 'GET', '/tag/get')
        return json.loads(payload) if status == 200 else []

    def by_tag(self):
        tags = self.tags()
        if tags:
            tag = self.rng.choice(tags)['id']
            self.request('GET item/getByTag/{id}', 'GET', f'/item/getByTag/{tag}')

    def practices(self):
        self.request('GET practice/Get', 'GET', '/practice/Get')

    def scripture(self):
        reference = self.rng.choice(['John 3:16', 'Psalms 23:1-6', '1 Samuel 3:4-10', 'Psalms 22:30-23:6'])
        version = self.rng.choice(['KJV', 'WEB', 'RVA'])
        query = urllib.parse.urlencode({'version': version, 'reference': reference}, quote_via=urllib.parse.quote)
        self.request('GET scripture/get', 'GET', f'/scripture/get?{query}')
        self.request('GET scripture/copyright', 'GET', f'/scripture/copyright?version={version}')

    # Writes
    def create(self):
        n = self.rng.randrange(1_000_000)
        body = json.dumps({'item': {'id': 0, 'title': f'Soak {n}', 'content': f'Text {n} to learn.'},
                           'tags': [{'id': 0, 'title': f'soak {n % 20}'}]})
        status, payload, _ = self.request('POST item/Create', 'POST', '/item/Create', body)
        if status == 200:
            self.items.append(json.loads(payload)['item']['id'])
        # Keep the practice list near a hundred entries.
        if len(self.items) > 100:
            self.request('DELETE practice/Delete/{id}', 'DELETE', f'/practice/Delete/{self.items.pop(0)}')

    def update(self):
        if self.items:
            item = self.rng.choice(self.items)
            body = json.dumps({'item': {'id': item, 'title': f'Soak {item} again', 'content': 'Changed.'},
                               'tags': [{'id': 0, 'title': f'soak {item % 20}'}, {'id': 0, 'title': 'soak edited'}]})
            self.request('PUT item/Update', 'PUT', '/item/Update', body)

    def schedule(self):
        if self.items:
            at = time.strftime('%Y-%m-%dT%H:%M:%S.000Z', time.gmtime())
            body = json.dumps({'id': str(uuid.UUID(int=self.rng.getrandbits(128), version=4)),
                               'itemId': self.rng.choice(self.items), 'grade': self.rng.randint(1, 6), 'at': at})
            self.request('POST practice/Grade', 'POST', '/practice/Grade', body)

    def add_practice(self):
        if self.items:
            self.request('POST practice/Create', 'POST', '/practice/Create', str(self.rng.choice(self.items)))

    # Malformed and refused
    def malformed(self):
        kind = self.rng.randrange(10)
        if kind == 0:
            self.request('bad: JSON cut short', 'POST', '/item/Create', '{"item": {"title": "x"')
        elif kind == 1:
            self.request('bad: wrong types', 'POST', '/practice/Grade', json.dumps({'itemId': 'x', 'grade': 9}))
        elif kind == 2:
            self.request('bad: no session', 'GET', '/practice/Get', cookie=False)
        elif kind == 3:
            self.request('bad: forged session', 'GET', '/tag/get', cookie=False, headers={'Cookie': 'token=forged'})
        elif kind == 4:
            self.request('bad: unknown path', 'GET', '/item/nothing/here')
        elif kind == 5:
            self.request('bad: id not a number', 'GET', '/item/getByTag/abc')
        elif kind == 6:
            self.request('bad: wrong code', 'POST', '/user/authenticate',
                         json.dumps({'email': f'nobody-{self.rng.randrange(10**6)}@example.org', 'token': '0000'}))
        elif kind == 7:
            self.request('bad: body over 1 MiB', 'POST', '/item/Create', '{"item": "' + 'x' * (1024 * 1024 + 10) + '"}')
        elif kind == 8:
            self.request('bad: title too long', 'POST', '/item/Create',
                         json.dumps({'item': {'title': 'x' * 101, 'content': 'c'}, 'tags': []}))
        else:
            self.garbage()

    def garbage(self):
        """Bytes that are not HTTP on a connection of their own."""
        started = time.monotonic()
        try:
            with socket.create_connection((host, port), timeout=10) as raw:
                raw.sendall(bytes(self.rng.randrange(256) for _ in range(self.rng.randrange(1, 400))) + b'\r\n\r\n')
                raw.shutdown(socket.SHUT_WR)
                answer = raw.recv(64)
            status = int(answer.split()[1]) if answer.startswith(b'HTTP/') else 'closed'
        except (OSError, ValueError, IndexError):
            status = 'closed'
        record('bad: not HTTP', status, time.monotonic() - started)

    def run(self):
        actions = [(self.tags, 20), (self.by_tag, 20), (self.practices, 20), (self.scripture, 8),
                   (self.create, 4), (self.update, 4), (self.schedule, 8), (self.add_practice, 4), (self.malformed, 12)]
        functions = [f for f, _ in actions]
        weights = [w for _, w in actions]
        while time.monotonic() < deadline:
            self.rng.choices(functions, weights)[0]()

threads_clients = [Client(n) for n in range(clients)]
for client in threads_clients:
    client.sign_in()
before = memory()
started = time.monotonic()
threads = [threading.Thread(target=c.run, daemon=True) for c in threads_clients]
for thread in threads:
    thread.start()
warm = None
while any(t.is_alive() for t in threads):
    time.sleep(1)
    if warm is None and time.monotonic() - started > min(60, seconds / 10):
        warm = memory()
for thread in threads:
    thread.join()
after = memory()
took = time.monotonic() - started

def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))]

total = sum(sum(c.values()) for c in statuses.values())
print(f'{total} answers in {took:.0f} s ({total / took:.0f}/s)')
print(f'{"endpoint":34} {"answers":>8} {"p50 ms":>8} {"p99 ms":>8} {"max ms":>8}  statuses')
for endpoint in sorted(set(latencies) | set(failures)):
    values = latencies.get(endpoint, [0])
    counts = ' '.join(f'{s}:{n}' for s, n in sorted(statuses.get(endpoint, {}).items(), key=lambda kv: str(kv[0])))
    if endpoint in failures:
        counts += f' no answer:{failures[endpoint]}'
    print(f'{endpoint:34} {len(latencies.get(endpoint, [])):8} {percentile(values, 50) * 1000:8.1f} '
          f'{percentile(values, 99) * 1000:8.1f} {max(values) * 1000:8.1f}  {counts}')

server_errors = sum(n for c in statuses.values() for s, n in c.items() if isinstance(s, int) and s >= 500)
no_answer = sum(failures.values())
alive = after is not None
def mib(sample, index):
    return f'{sample[index]:.1f} MiB' if sample else 'gone'
print(f'5xx answers: {server_errors}; requests without an answer: {no_answer}; '
      f'server {"alive" if alive else "GONE (crashed)"}')
print(f'server memory: {mib(before, 0)} before the load, {mib(warm, 0)} after warming up, '
      f'{mib(after, 0)} at the end, peak {mib(after, 1)}')
sys.exit(0 if server_errors == 0 and no_answer == 0 and alive else 1)
PY
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the server is gone; the end of its log:" >&2
  tail -20 "$log" >&2
  exit 1
fi
warnings=$(grep -c ' warning ' "$log" || true)
echo "server log: $warnings warnings"
if [[ $warnings -gt 0 ]]; then
  grep ' warning ' "$log" | sed 's/^[^ ]* //' | sort | uniq -c | sort -rn | head -5
fi
exit $status
