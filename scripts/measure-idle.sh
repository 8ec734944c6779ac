#!/usr/bin/env bash
# Prints the processor use of qvx_serv (and of one event view) on the
# simulated analyzer: stopped with no view, stopped with one event view, then
# recording the demo scenario and the stress scenario. Each figure is the
# process's user and system time over the measured seconds, in % of one core;
# the line under it splits the server's figure by thread (main: the GUI
# thread; the USB reader; the simulated analyzer's pacer; the toolkit's own).
#   scripts/measure-idle.sh [seconds] [build tree]
# Runs on a virtual display of its own (scripts/with-display.sh); each run has
# a home and a configuration folder of its own, so the user's files stay out.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --inside ]; then
  exec bash scripts/with-display.sh --virtual bash "$0" --inside "$@"
fi
shift
seconds=${1:-10}
tree=${2:-build/release}
server=${QVX_SERV:-$tree/bin/qvx_serv}
view=$tree/bin/qvx_log
for f in "$server" "$view"; do
  [[ -x $f ]] || { echo "missing $f: build the tree first" >&2; exit 2; }
done
ticks=$(getconf CLK_TCK)
settle=3

base=$(mktemp -d)
started=()
cleanup() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$base"
}
trap cleanup EXIT

# User and system ticks of a process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Name and user and system ticks of each thread of a process so far, one a line.
thread_ticks() {
  local t name
  for t in /proc/"$1"/task/*; do
    if [ "${t##*/}" = "$1" ]; then name=main; else name=$(tr ' ' _ 2>/dev/null <"$t/comm") || continue; fi
    awk -v n="$name" -v id="${t##*/}" '{ print id, n, $14 + $15 }' "$t/stat" 2>/dev/null || true
  done
}

# The processor use of the processes over the measured seconds, one figure
# each; the first process's threads into $threads (name and % a thread).
measure() {
  local before=() after=() i tb ta
  for p in "$@"; do before+=("$(cpu_ticks "$p")"); done
  tb=$(thread_ticks "$1")
  sleep "$seconds"
  for p in "$@"; do after+=("$(cpu_ticks "$p")"); done
  ta=$(thread_ticks "$1")
  threads=$(awk -v t="$ticks" -v s="$seconds" 'NR == FNR { b[$1] = $3; next }
    { d[$2] += $3 - ($1 in b ? b[$1] : 0) }
    END { for (n in d) printf "%s %.1f  ", n, 100 * d[n] / t / s }' <(echo "$tb") <(echo "$ta"))
  for i in "${!before[@]}"; do
    awk -v d=$((after[i] - before[i])) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f ", 100 * d / t / s }'
  done
}

# The thread line under a figure.
print_threads() { printf '%-34s   threads: %s\n' "" "$threads"; }

# qvx_serv on a scenario in a fresh home; its pid in $pid.
start_server() {
  local scenario=$1
  shift
  local home=$base/$scenario-$RANDOM
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp QVX_SIMULATOR=$scenario \
    "$server" --ignore-unsaved-data --exit-without-saving "$@" >"$home/server.log" 2>&1 &
  pid=$!
  started+=("$pid")
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "qvx_serv ended: $(cat "$home/server.log")" >&2; exit 1; }
}

stop() {
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for p in "$@"; do wait "$p" 2>/dev/null || true; done
}

echo "qvx_serv: $server, $seconds s each, $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"

start_server demo
measure "$pid" >"$base/figures"
printf '%-34s server %5.1f %%\n' "stopped, no view" $(cat "$base/figures")
print_threads
"$view" -x "$pid" >/dev/null 2>&1 &
viewPid=$!
started+=("$viewPid")
sleep "$settle"
measure "$pid" "$viewPid" >"$base/figures"
printf '%-34s server %5.1f %%   qvx_log %5.1f %%\n' "stopped, one event view" $(cat "$base/figures")
print_threads
stop "$viewPid" "$pid"

start_server demo -a
measure "$pid" >"$base/figures"
printf '%-34s server %5.1f %%\n' "recording the demo (19200 Bd)" $(cat "$base/figures")
print_threads
stop "$pid"

start_server stress -a
measure "$pid" >"$base/figures"
printf '%-34s server %5.1f %%\n' "recording the stress (2 x 20 MBd)" $(cat "$base/figures")
print_threads
stop "$pid"

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
