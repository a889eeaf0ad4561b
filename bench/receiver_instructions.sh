#!/usr/bin/env bash
# Instructions per trap of the native receiver's own work, counted (not timed) by valgrind's
# callgrind, so that a loaded machine does not move the figure: vextral runs under callgrind in
# a network namespace of its own, the trap sender sends COUNT of the storm benchmark's three
# datagrams at full speed (the queue holds them; the receiver takes them in batches of up to
# 256), and the inclusive instructions of the batch handling are divided by the entries kept in
# SNMP.txt. Prints the handling's top functions too. Usage (as root, or where unshare -rn works):
#   bench/receiver_instructions.sh VEXTRAL TRAP_SENDER [COUNT]
set -euo pipefail
if [ "${VEXTRAL_BENCH_NETNS:-}" != 1 ]; then
  if [ "$(id -u)" = 0 ]; then ns=(unshare -n); else ns=(unshare -rn); fi
  exec env VEXTRAL_BENCH_NETNS=1 "${ns[@]}" bash "$0" "$@"
fi
ip link set lo up
root=$(cd "$(dirname "$0")/.." && pwd)
vextral=$(realpath "$1") sender=$(realpath "$2") count=${3:-20000}
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/data"
XDG_DATA_HOME="$work/data" HOME="$work" valgrind --tool=callgrind \
  --callgrind-out-file="$work/callgrind.out" "$vextral" >"$work/out.txt" 2>"$work/valgrind.txt" &
pid=$!
for _ in $(seq 600); do grep -q running "$work/out.txt" 2>/dev/null && break; sleep 0.2; done
"$sender" "$root/tests/data/traps/datagrams.tsv" 127.0.0.1 162 "$count" 0 --senders=4 \
  v2c-linkUp-mibnames v1-linkDown-ifIndex3 v2c-alltypes
journal="$work/data/Vextral/SNMP.txt"
kept=0
for _ in $(seq 1200); do  # until no entry came for 3 s (at most 10 minutes)
  sleep 3
  now=$(grep -c "       FROM: " "$journal" || true)
  [ "$now" = "$kept" ] && [ "$now" != 0 ] && break
  kept=$now
done
kill -TERM "$pid"
wait "$pid" || true
summary=$(callgrind_annotate --inclusive=yes "$work/callgrind.out" 2>/dev/null)
handling=$(awk '/HandleBatch/ {gsub(",", "", $1); print $1; exit}' <<<"$summary")
echo "traps sent: $count, kept in SNMP.txt: $kept"
echo "instructions in the batch handling: $handling, per kept trap: $((handling / kept))"
echo "the top functions (inclusive instructions per kept trap):"
awk -v kept="$kept" '/^ *[0-9,]+ / && shown < 40 {n = $1; gsub(",", "", n); shown++;
    printf "%10.0f  %.150s\n", n / kept, substr($0, index($0, $2))}' <<<"$summary"
