#!/usr/bin/env bash
# The server's systemd unit: "systemd-analyze verify" finds nothing to say
# and "systemd-analyze security" rates its exposure 2.0 or lower.
#
#   service.sh UNIT KARDIA_SERVER MAN_DIR
set -euo pipefail
unit=$1 server=$2 man=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# As installed, but with the program of this build, so verify can check it
# is executable; its manual page comes from the source tree.
sed "s|/usr/bin/kardia-server|$server|" "$unit" >"$dir/kardia-server.service"
out=$(MANPATH=$man systemd-analyze verify "$dir/kardia-server.service" 2>&1) || { echo "$out"; exit 1; }
[[ -z $out ]] || { echo "systemd-analyze verify: $out"; exit 1; }
security=$(systemd-analyze security --offline=yes "$dir/kardia-server.service" 2>&1) || { echo "$security"; exit 1; }
score=$(sed -n 's/.*Overall exposure level for kardia-server.service: \([0-9.]*\).*/\1/p' <<<"$security")
echo "exposure $score"
[[ -n $score ]] && awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || { echo "$security"; exit 1; }
