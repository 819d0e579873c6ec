#!/usr/bin/env bash
# The local cluster that scripts/cluster started for the tests (CLUSTER_DIR): every shard
# answers, a table spread over the shards takes rows on each of them, and a query over the
# cluster sees each row exactly once through whichever shard it is asked. The script
# refuses a shard the cluster does not have, and a second cluster on ports the first holds.
#   cluster_test.sh SOURCE_DIR CLUSTER_DIR
set -euo pipefail
src=$1
dir=$2
fail() { echo "cluster_test: FAIL: $*" >&2; exit 1; }

# Each shard as ADDRESS:PORT.
mapfile -t ports < <("$src/scripts/cluster" status --dir "$dir" | sed -n 's|^shard [0-9]*: http://\([0-9.]*:[0-9]*\) answers$|\1|p')
[ "${#ports[@]}" -ge 2 ] || fail "expected two shards answering, got: ${ports[*]:-none}"
shards=${#ports[@]}

q() { curl -sS --fail-with-body "http://$1/" --data-binary "$2"; }
db="t$$"
other=$(mktemp -d)
stalled=
cleanup() {
  [ -z "$stalled" ] || kill -CONT "$stalled" 2>/dev/null || true
  for p in "${ports[@]}"; do q "$p" "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true; done
  "$src/scripts/cluster" stop --dir "$other" >/dev/null 2>&1 || true
  rm -rf "$other"
}
trap cleanup EXIT

# A shard that keeps its answer waiting some seconds (as on a busy machine) still answers.
stalled=$(cat "$dir/shard1/server.pid")
kill -STOP "$stalled"
(sleep 4; kill -CONT "$stalled") &
waker=$!
said=$("$src/scripts/cluster" status --dir "$dir" || true)
kill -CONT "$stalled"
wait "$waker" || true
[[ "$said" == *"shard 1: http://${ports[1]} answers"* ]] || fail "status of a shard slow to answer: $said"

# A shard it does not have is refused, and every shard still answers.
for bad in "$shards" x; do
  if said=$("$src/scripts/cluster" stop --dir "$dir" --shard "$bad" 2>&1); then fail "stop --shard $bad went through"; fi
  [[ "$said" == *"shard"* ]] || fail "stop --shard $bad said: $said"
done
[ "$("$src/scripts/cluster" status --dir "$dir" | grep -c ' answers$')" -eq "$shards" ] || fail "a refused stop stopped a shard"

# A second cluster is refused a port the first listens on, on any of its shards'
# addresses and whatever the port is for: on the first's HTTP port P; on P-320, whose
# HTTPS port is P; on P-901, whose native port on shard 1's address is the first's HTTP
# port there; and on P-999, whose interserver port on shard 1's address is the first's
# native port there.
http=${ports[0]##*:}
for case in "$http 127.0.0.1:$http, shard 0's HTTP port" \
            "$((http - 320)) 127.0.0.1:$http, shard 0's HTTPS port" \
            "$((http - 901)) 127.0.0.2:$http, shard 1's native port" \
            "$((http - 999)) 127.0.0.2:$((http + 901)), shard 1's interserver port"; do
  port=${case%% *}
  if said=$("$src/scripts/cluster" start --shards "$shards" --dir "$other" --port "$port" 2>&1); then
    fail "a second cluster started on port $port"
  fi
  [[ "$said" == *"${case#* }, is in use"* ]] || fail "start --port $port said: $said"
done

for p in "${ports[@]}"; do
  q "$p" "CREATE DATABASE $db"
  q "$p" "CREATE TABLE $db.rows (d DateTime, n UInt32) ENGINE = MergeTree() PARTITION BY toYYYYMM(d) ORDER BY d"
  q "$p" "CREATE TABLE $db.everywhere AS $db.rows ENGINE = Distributed(tavrin, $db, rows, n)"
done
# Each shard gets its part straight (as a client spreading rows over shards would), so
# nothing waits in a queue to be sent on. The parts differ in size (the last shard holds
# more), so that a shard read twice or left out shows in the count as well as in the sum.
for ((s = 0; s < shards; s++)); do
  q "${ports[$s]}" "INSERT INTO $db.rows SELECT toDateTime('2026-12-01 00:00:00') + number, number FROM (SELECT number FROM system.numbers LIMIT 1000) WHERE least(number % $((shards + 1)), $((shards - 1))) = $s"
done

total=0
for p in "${ports[@]}"; do
  n=$(q "$p" "SELECT count() FROM $db.rows")
  [ "$n" -gt 0 ] || fail "shard $p holds no row"
  total=$((total + n))
done
[ "$total" -eq 1000 ] || fail "the shards hold $total rows, not 1000"
# The same answer through every shard, as a real cluster gives it.
for p in "${ports[@]}"; do
  got=$(q "$p" "SELECT count(), sum(n), uniqExact(n) FROM $db.everywhere FORMAT TSV")
  [ "$got" = "$(printf '1000\t499500\t1000')" ] || fail "over the cluster through $p: $(echo $got) (not 1000 499500 1000)"
done
echo "cluster_test: $shards shards, 1000 rows, each once through every shard"
