#!/usr/bin/env bash
# Prints the processor use of qvx_protocol following the simulated analyzer in
# auto mode (-s 1): the demo line (19200 Bd Modbus), the stress line (both
# inputs flooded at 20 Mbit/s, about 4 M events a second), and a stopped record. Each figure is the view's user and system ticks from
# /proc/PID/stat over the measured seconds after a settle, in % of one core.
#   views/protocol/bench/measure-protocol-view.sh [seconds] [settle] [build tree] [view options...]
# Runs on a virtual display of its own with openbox (scripts/with-display.sh);
# each run has a home of its own.
set -euo pipefail
cd "$(dirname "$0")/../../.."
if [ "${1:-}" != --inside ]; then
  exec bash scripts/with-display.sh --virtual bash "$0" --inside "$@"
fi
shift
seconds=${1:-10}
settle=${2:-20}
tree=${3:-build/release}
shift $(($# < 3 ? $# : 3))
server=$tree/bin/qvx_serv
view=$tree/bin/qvx_protocol
for f in "$server" "$view"; do
  [[ -x $f ]] || { echo "missing $f: build the tree first" >&2; exit 2; }
done
ticks=$(getconf CLK_TCK)
base=$(mktemp -d)
started=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$base"
}
trap cleanup EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One scenario: the server (recording with -a, or stopped), the view beside it.
run() {
  local label=$1 scenario=$2
  shift 2
  local home=$base/$scenario-$RANDOM
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp QVX_SIMULATOR=$scenario \
    "$server" --ignore-unsaved-data --exit-without-saving "$@" >"$home/server.log" 2>&1 &
  local pid=$!
  started+=("$pid")
  sleep 3
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp \
    "$view" -x "$pid" -s 1 "${viewOptions[@]}" >"$home/view.log" 2>&1 &
  local viewPid=$!
  started+=("$viewPid")
  sleep "$settle"
  kill -0 "$viewPid" 2>/dev/null || { echo "qvx_protocol ended: $(cat "$home/view.log")" >&2; exit 1; }
  local b s a t
  b=$(cpu_ticks "$viewPid")
  s=$(cpu_ticks "$pid")
  sleep "$seconds"
  a=$(cpu_ticks "$viewPid")
  t=$(cpu_ticks "$pid")
  awk -v l="$label" -v v=$((a - b)) -v w=$((t - s)) -v k="$ticks" -v n="$seconds" \
    'BEGIN { printf "%-32s qvx_protocol %5.1f %%   server %5.1f %%\n", l, 100 * v / k / n, 100 * w / k / n }'
  kill "$viewPid" "$pid" 2>/dev/null || true
  wait "$viewPid" "$pid" 2>/dev/null || true
}

viewOptions=("$@")
# The shipped project of the simulated analyzer, set to the stress line (20 Mbit/s 8N1).
project=$base/stress.qvxprj
sed -e 's/^\( *Bitrate\) 19200$/\1 20000000/' -e 's/^\( *Parity\) 2$/\1 0/' \
  data/Defaults/QVX-RS232-PLUS-QVX00001.qvxprj >"$project"
grep -q 'Bitrate 20000000' "$project" || { echo "cannot set the line in the project" >&2; exit 2; }
echo "qvx_protocol: $view, settle $settle s, $seconds s each, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run "following the demo (19200 Bd)" demo -a
run "following the stress line" stress -a "$project"
run "stopped record" demo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
