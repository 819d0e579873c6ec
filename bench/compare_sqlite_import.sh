#!/usr/bin/env bash
# Runs one log file through sqlite3's CSV import plus the same three indexes, then
# through our import, and prints both times and their ratio as key=value lines.
#   bench/compare_sqlite_import.sh LOG [BUILD_DIR]
set -euo pipefail
log=${1:?usage: compare_sqlite_import.sh LOG [BUILD_DIR]}
build=${2:-$(dirname "$0")/../build}
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
[ -x "$build/bench_import" ] || { echo "$build/bench_import is missing: build it first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The log's fields are comma-separated; the line's closing comma makes a sixteenth
# column, and parameters holding commas make extra ones that .import drops (with a
# warning per line, sent away so that printing them costs nothing).
# sqlite3 runs with its own default settings, as anyone using it would.
cat >"$work/import.sql" <<SQL
CREATE TABLE WWW(c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, c6 TEXT, c7 TEXT, c8 TEXT,
                 c9 TEXT, c10 TEXT, c11 TEXT, c12 TEXT, c13 TEXT, c14 TEXT, c15 TEXT, c16 TEXT);
.mode csv
.import '$log' WWW
CREATE INDEX i_time ON WWW(c3);
CREATE INDEX i_url ON WWW(c14);
CREATE INDEX i_client ON WWW(c1);
SQL

start=$(date +%s.%N)
sqlite3 "$work/sqlite.db" <"$work/import.sql" >/dev/null 2>&1
sqlite_s=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
rows=$(sqlite3 "$work/sqlite.db" "SELECT count(*) FROM WWW")
rm -f "$work/sqlite.db"

ours=$("$build/bench_import" "$log" "$work")
ours_s=$(echo "$ours" | sed -n 's/^end_to_end_s=//p')

printf 'sqlite3_rows=%s\n' "$rows"
printf 'sqlite3_import_index_s=%.3f\n' "$sqlite_s"
printf 'tavrin_import_index_s=%.3f\n' "$ours_s"
printf 'speedup=%.2f\n' "$(awk -v a="$sqlite_s" -v b="$ours_s" 'BEGIN { print a / b }')"
echo "$ours" | sed 's/^/tavrin_/'
