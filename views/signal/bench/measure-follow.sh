#!/usr/bin/env bash
# Prints the processor use of qvx_signal following the simulated analyzer in
# auto mode: the demo scenario (19200 Bd), the stress scenario (4 M events a
# second) and a stopped record. Each figure is the view's user and system time
# over the measured seconds after a settle, in % of one core, read from
# /proc/PID/stat; the server's figure beside it.
#   views/signal/bench/measure-follow.sh [seconds] [settle] [bin folder] [view options...]
# Runs on a virtual display of its own with openbox (scripts/with-display.sh);
# each run has a home and a configuration folder of its own. With PERF=1 the
# view is recorded with perf over the measured seconds (perf-<case>.data).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "$here/../../.." && pwd)
if [ "${1:-}" != --inside ]; then
  exec bash "$tree/scripts/with-display.sh" --virtual bash "$0" --inside "$@"
fi
shift
seconds=${1:-10}
settle=${2:-20}
bin=${3:-$tree/build/release/bin}
shift $(($# < 3 ? $# : 3))
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-s 1)
for f in "$bin/qvx_serv" "$bin/qvx_signal"; do
  [[ -x $f ]] || { echo "missing $f: build the release tree first" >&2; exit 2; }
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

# One case: a server on the scenario (recording with -a), the view on it.
run_case() {
  local key=$1 name=$2 scenario=$3
  shift 3
  local home=$base/$key
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp QVX_SIMULATOR=$scenario \
    "$bin/qvx_serv" --ignore-unsaved-data --exit-without-saving "$@" >"$home/server.log" 2>&1 &
  local server=$!
  started+=("$server")
  sleep 3
  kill -0 "$server" 2>/dev/null || { echo "qvx_serv ended: $(cat "$home/server.log")" >&2; exit 1; }
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp \
    "$bin/qvx_signal" -x "$server" "${options[@]}" >"$home/view.log" 2>&1 &
  local view=$!
  started+=("$view")
  sleep "$settle"
  kill -0 "$view" 2>/dev/null || { echo "qvx_signal ended: $(cat "$home/view.log")" >&2; exit 1; }
  local perf=
  if [ "${PERF:-0}" = 1 ]; then
    perf record -F 999 -g --call-graph dwarf,16384 -o "$PWD/perf-$key.data" -p "$view" -- sleep "$seconds" \
      >/dev/null 2>&1 &
    perf=$!
  fi
  local v0 s0 v1 s1
  v0=$(cpu_ticks "$view")
  s0=$(cpu_ticks "$server")
  sleep "$seconds"
  v1=$(cpu_ticks "$view")
  s1=$(cpu_ticks "$server")
  [ -n "$perf" ] && wait "$perf" || true
  awk -v n="$name" -v v=$((v1 - v0)) -v s=$((s1 - s0)) -v t="$ticks" -v d="$seconds" \
    'BEGIN { printf "%-28s qvx_signal %6.1f %%   qvx_serv %6.1f %%\n", n, 100 * v / t / d, 100 * s / t / d }'
  kill "$view" "$server" 2>/dev/null || true
  wait "$view" "$server" 2>/dev/null || true
}

echo "$bin, view options: ${options[*]}, settle $settle s, $seconds s each, load: $(cut -d' ' -f1-3 /proc/loadavg)"
cases=${CASES:-"demo stress stopped"}
for c in $cases; do
  case "$c" in
    demo) run_case demo "following demo (19200 Bd)" demo -a ;;
    stress) run_case stress "following stress" stress -a ;;
    stopped) run_case stopped "stopped record" demo ;;
  esac
done
