#!/usr/bin/env bash
# The local cluster that scripts/cluster started for the tests (CLUSTER_DIR): every shard
# answers, a table spread over the shards takes rows on each of them, and a query over the
# cluster sees each row exactly once.
#   cluster_test.sh SOURCE_DIR CLUSTER_DIR
set -euo pipefail
src=$1
dir=$2
fail() { echo "cluster_test: FAIL: $*" >&2; exit 1; }

# Each shard as ADDRESS:PORT.
mapfile -t ports < <("$src/scripts/cluster" status --dir "$dir" | sed -n 's|^shard [0-9]*: http://\([0-9.]*:[0-9]*\) answers$|\1|p')
[ "${#ports[@]}" -ge 2 ] || fail "expected two shards answering, got: ${ports[*]:-none}"

q() { curl -sS --fail-with-body "http://$1/" --data-binary "$2"; }
db="t$$"
cleanup() { for p in "${ports[@]}"; do q "$p" "DROP DATABASE IF EXISTS $db" >/dev/null 2>&1 || true; done; }
trap cleanup EXIT

for p in "${ports[@]}"; do
  q "$p" "CREATE DATABASE $db"
  q "$p" "CREATE TABLE $db.rows (d DateTime, n UInt32) ENGINE = MergeTree() PARTITION BY toYYYYMM(d) ORDER BY d"
done
q "${ports[0]}" "CREATE TABLE $db.everywhere AS $db.rows ENGINE = Distributed(tavrin, $db, rows, n)"
# Each shard gets its part straight (as a client spreading rows over shards would), so
# nothing waits in a queue to be sent on.
for ((s = 0; s < ${#ports[@]}; s++)); do
  q "${ports[$s]}" "INSERT INTO $db.rows SELECT toDateTime('2026-12-01 00:00:00') + number, number FROM (SELECT number FROM system.numbers LIMIT 1000) WHERE number % ${#ports[@]} = $s"
done

total=0
for p in "${ports[@]}"; do
  n=$(q "$p" "SELECT count() FROM $db.rows")
  [ "$n" -gt 0 ] || fail "shard $p holds no row"
  total=$((total + n))
done
[ "$total" -eq 1000 ] || fail "the shards hold $total rows, not 1000"
got=$(q "${ports[0]}" "SELECT count(), sum(n), uniqExact(n) FROM $db.everywhere FORMAT TSV")
[ "$got" = "$(printf '1000\t499500\t1000')" ] || fail "over the cluster: $got"
echo "cluster_test: ${#ports[@]} shards, 1000 rows, each once"
