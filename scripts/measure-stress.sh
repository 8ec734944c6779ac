#!/usr/bin/env bash
# Records the stress scenario for a while through the real qvx_serv of a
# release tree and prints what it kept: events stored against the line rate,
# gap events and the longest pump stall.
#   scripts/measure-stress.sh [quiet|loaded] [seconds] [build tree] [server options...]
# "loaded" keeps every core busy meanwhile (one `yes > /dev/null` per core,
# each in a session of its own: the kernel schedules sessions as groups, and
# a user's other work runs in sessions of its own, not in the server's).
# Needs the tree's qvx_serv and qvxserver_stress_record (QVX_BENCHMARKS=ON)
# and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-quiet}
seconds=${2:-60}
tree=${3:-build/release}
shift $(($# < 3 ? $# : 3))
server="${QVX_SERV:-$tree/bin/qvx_serv}" # QVX_SERV: another build of the server, to compare
probe="$tree/bench/qvxserver_stress_record"
for f in "$server" "$probe"; do
  [[ -x $f ]] || { echo "missing $f: build the tree first" >&2; exit 2; }
done

load=()
stop_load() { for p in "${load[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_load EXIT
case "$mode" in
  quiet) ;;
  loaded) for _ in $(seq "$(nproc)"); do setsid yes >/dev/null & load+=($!); done ;;
  *) echo "usage: $0 [quiet|loaded] [seconds] [build tree]" >&2; exit 2 ;;
esac

# The shipped project of the simulated analyzer, set to the scenario's line.
project=$(mktemp --suffix=.qvxprj)
trap 'stop_load; rm -f "$project"' EXIT
sed -e 's/^\( *Bitrate\) 19200$/\1 20000000/' -e 's/^\( *Parity\) 2$/\1 0/' \
  data/Defaults/QVX-RS232-PLUS-QVX00001.qvxprj >"$project"
grep -q 'Bitrate 20000000' "$project" || { echo "cannot set the line in the project" >&2; exit 2; }

echo "mode $mode, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a "$probe" "$server" "$project" "$seconds" "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
