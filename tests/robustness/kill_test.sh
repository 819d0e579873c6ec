#!/usr/bin/env bash
# Kills tavrin-cli import, tavrin-cli merge, the analyzer's save as (through its headless
# driver) and convlog with SIGKILL at random moments. After every kill the output file
# must be the older file of that name or the complete new one, never a part of it; after
# the last, a run to the end must still succeed beside whatever the killed runs left.
#   kill_test.sh BUILD_DIR [KILLS]     (KILLS: kills that struck a running program, default 20)
set -uo pipefail
build=$(cd "${1:?usage: kill_test.sh BUILD_DIR [KILLS]}" && pwd)
kills=${2:-20}
cli=$build/tavrin-cli
conv=$build/convlog
saveas=$build/robust_save_as
for p in "$cli" "$conv" "$saveas"; do
  [ -x "$p" ] || { echo "kill_test: $p is missing (build it first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export TMP=$work/tmp XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$TMP" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" conv
unset TEMP

lines=${KILL_TEST_LINES:-30000}
iis_log() {  # iis_log LINES FIRST_ADDRESS_BYTE
  awk -v n="$1" -v a="$2" 'BEGIN {
    for (i = 0; i < n; i++)
      printf "%d.%d.%d.%d, -, 3/20/01, %d:%02d:%02d, W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, 200, 0, GET, /page%d.htm, -,\r\n",
             a, int(i / 65536) % 256, int(i / 256) % 256, i % 256, int(i / 3600) % 24, int(i / 60) % 60, i % 60, i
  }'
}
iis_log "$lines" 10 > ex010320.log
iis_log 3 20 > old.log

now() { date +%s.%N; }
rows_of() {  # the row count of a database, or nothing when it does not open
  "$cli" query "$1" "SELECT Count(*) AS n FROM WWW" 2>/dev/null | tr -d '\r' | sed -n 2p
}

# The older files, and the complete new ones with how long they take to write.
"$cli" import -o old.mdb old.log >/dev/null || exit 1
printf 'older converted lines\n' > old.ncsa
t0=$(now); "$cli" import -o ref.mdb ex010320.log >/dev/null || exit 1; t1=$(now)
"$cli" merge -o refm.mdb ref.mdb ref.mdb >/dev/null || exit 1; t2=$(now)
"$saveas" refm.mdb refs.mdb 2>/dev/null || exit 1; t3=$(now)
"$conv" -ii -t ncsa -o conv ex010320.log >/dev/null || exit 1; t4=$(now)
cp conv/ex010320.log.ncsa ref.ncsa
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
time_import=$(minus "$t1" "$t0") time_merge=$(minus "$t2" "$t1")
time_save=$(minus "$t3" "$t2") time_conv=$(minus "$t4" "$t3")
[ "$(rows_of ref.mdb)" = "$lines" ] || { echo "kill_test: the reference import is not complete" >&2; exit 1; }
cmp -s refm.mdb refs.mdb || { echo "kill_test: the reference save as is not a copy" >&2; exit 1; }

complete_import() { [ "$(rows_of "$1")" = "$lines" ]; }
complete_merge() { [ "$(rows_of "$1")" = "$((2 * lines))" ]; }
complete_save() { cmp -s refm.mdb "$1"; }
complete_conv() { cmp -s ref.ncsa "$1"; }

failed=0
# trial NAME OLDER OUT COMPLETE SECONDS COMMAND...: kills the command until `kills` kills
# struck it while it ran, each at a random moment of its usual run time (shortened
# whenever a run ends before its kill).
trial() {
  local name=$1 older=$2 out=$3 complete=$4 seconds=$5 full=$5
  shift 5
  local struck=0 survived=0 tries=0 kept_old=0 new=0 bad=0 status fine
  while [ "$struck" -lt "$kills" ] && [ "$tries" -lt $((kills * 8)) ]; do
    tries=$((tries + 1))
    cp "$older" "$out"
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$(awk -v r="$RANDOM" -v d="$seconds" 'BEGIN { printf "%.3f", r / 32768 * d }')"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    fine=1
    if cmp -s "$older" "$out"; then
      kept_old=$((kept_old + 1))
    elif "$complete" "$out"; then
      new=$((new + 1))
    else
      fine=0
      bad=$((bad + 1))
      echo "kill_test: $name: after a kill (exit $status) $out is neither the old file nor the complete new one" >&2
    fi
    if [ "$status" -eq 137 ]; then
      struck=$((struck + 1))
      survived=$((survived + fine))
    else
      # The run ended before the kill: runs are quicker than the first one was.
      seconds=$(awk -v d="$seconds" 'BEGIN { printf "%.3f", d * 0.8 }')
    fi
  done
  # A run to the end beside what the killed runs left behind.
  cp "$older" "$out"
  if ! "$@" >/dev/null 2>&1 || ! "$complete" "$out"; then
    echo "kill_test: $name: a full run after the kills did not write the complete file" >&2
    bad=$((bad + 1))
  fi
  [ "$struck" -ge "$kills" ] || { echo "kill_test: $name: only $struck kills struck a running program" >&2; bad=$((bad + 1)); }
  printf '%-22s %2d of %2d kills survived (%d left the older file, %d the complete new one; %d runs; a whole run %.2f s)\n' \
    "$name" "$survived" "$struck" "$kept_old" "$new" "$tries" "$full"
  [ "$bad" -eq 0 ] || failed=1
}

start=$(now)
trial "tavrin-cli import" old.mdb out.mdb complete_import "$time_import" "$cli" import -o out.mdb ex010320.log
trial "tavrin-cli merge" old.mdb out.mdb complete_merge "$time_merge" "$cli" merge -o out.mdb ref.mdb ref.mdb
trial "save as" old.mdb saved.mdb complete_save "$time_save" "$saveas" refm.mdb saved.mdb
trial "convlog" old.ncsa conv/ex010320.log.ncsa complete_conv "$time_conv" "$conv" -ii -t ncsa -o conv ex010320.log
printf 'kill_test: %.0f s in all\n' "$(minus "$(now)" "$start")"
exit "$failed"
