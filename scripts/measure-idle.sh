#!/usr/bin/env bash
# Prints the processor use of qvx_serv and of the four views on the simulated
# analyzer, one line per process, in % of one core (its user and system time
# over the measured seconds):
#   - following the demo (19200 Bd Modbus, about 3,500 events a second): the
#     server records (-a), qvx_log, qvx_dump, qvx_protocol and qvx_signal
#     follow it in auto mode (-x PID -s 1);
#   - following the stress line (two inputs at 20 Mbit/s, 4 M events a
#     second) the same way; the server's line also says what its record kept
#     (the share of the line stored and the gap events);
#   - a stopped record with the same four views open.
# Each server line splits the figure by thread (GUI: the main thread, which
# runs the pump, the panel and the windows; the USB reader; the simulated
# analyzer's pacer; the toolkit's own). Each case starts afresh, lets the
# programs settle, then measures.
#   scripts/measure-idle.sh [program folder] [seconds] [settle seconds]
# QVX_VIEWS names the views to start (default "qvx_log qvx_dump qvx_protocol
# qvx_signal"), QVX_VIEW_OPTIONS adds options to each (e.g. "-m0" for input A
# alone): QVX_VIEWS=qvx_dump measures the data view by itself.
# The program folder holds qvx_serv and the views (default build/release/bin;
# another build's folder, a kept copy of one, to compare). The stress line's
# record is read by qvxserver_stress_record of the benchmarks (QVX_PROBE, else
# the folder's ../bench, else this tree's build/release/bench).
# Runs on a virtual display of its own under openbox (scripts/with-display.sh);
# each case has a home and a configuration folder of its own, so the user's
# files stay out.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --inside ]; then
  exec bash scripts/with-display.sh --virtual bash "$0" --inside "$@"
fi
shift
folder=$(cd "${1:-build/release/bin}" && pwd)
seconds=${2:-10}
settle=${3:-20}
server=$folder/qvx_serv
read -r -a views <<<"${QVX_VIEWS:-qvx_log qvx_dump qvx_protocol qvx_signal}"
read -r -a viewOptions <<<"${QVX_VIEW_OPTIONS:-}"
probe=${QVX_PROBE:-$folder/../bench/qvxserver_stress_record}
[[ -x $probe ]] || probe=build/release/bench/qvxserver_stress_record
for f in "$server" "${views[@]/#/$folder/}" "$probe"; do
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

# The shipped project of the simulated analyzer, set to the stress line.
stressProject=$base/stress.qvxprj
sed -e 's/^\( *Bitrate\) 19200$/\1 20000000/' -e 's/^\( *Parity\) 2$/\1 0/' \
  data/Defaults/QVX-RS232-PLUS-QVX00001.qvxprj >"$stressProject"
grep -q 'Bitrate 20000000' "$stressProject" || { echo "cannot set the line in the project" >&2; exit 2; }

# User and system ticks of a process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Id, name and user and system ticks of each thread of a process so far, one a line.
thread_ticks() {
  local t name
  for t in /proc/"$1"/task/*; do
    if [ "${t##*/}" = "$1" ]; then name=GUI; else name=$(tr ' ' _ 2>/dev/null <"$t/comm") || continue; fi
    awk -v n="$name" -v id="${t##*/}" '{ print id, n, $14 + $15 }' "$t/stat" 2>/dev/null || true
  done
}

# The processor use of the processes over the measured seconds, one figure a
# line; the first process's threads into $base/threads ("GUI thread 3.1, usb-reader 0.4").
measure() {
  local before=() after=() i tb ta
  for p in "$@"; do before+=("$(cpu_ticks "$p")"); done
  tb=$(thread_ticks "$1")
  sleep "$seconds"
  for p in "$@"; do after+=("$(cpu_ticks "$p")"); done
  ta=$(thread_ticks "$1")
  awk -v t="$ticks" -v s="$seconds" 'NR == FNR { b[$1] = $3; next }
    { d[$2] += $3 - ($1 in b ? b[$1] : 0) }
    END { sep = ""; if ("GUI" in d) { printf "GUI thread %.1f", 100 * d["GUI"] / t / s; sep = ", " }
          for (n in d) if (n != "GUI" && d[n] > 0) { printf "%s%s %.1f", sep, n, 100 * d[n] / t / s; sep = ", " } }' \
    <(echo "$tb") <(echo "$ta") >"$base/threads"
  for i in "${!before[@]}"; do
    awk -v d=$((after[i] - before[i])) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f\n", 100 * d / t / s }'
  done
}

# qvx_serv on a scenario in a fresh home ($home); its pid in $pid.
start_server() {
  local scenario=$1
  shift
  home=$base/$scenario-$RANDOM
  mkdir -p "$home/tmp"
  chmod 700 "$home/tmp"
  HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp QVX_SIMULATOR=$scenario \
    "$server" --ignore-unsaved-data --exit-without-saving "$@" >"$home/server.log" 2>&1 &
  pid=$!
  started+=("$pid")
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "qvx_serv ended: $(cat "$home/server.log")" >&2; exit 1; }
}

# The views on the server $pid in auto mode; their pids in $viewPids.
start_views() {
  viewPids=()
  for v in "${views[@]}"; do
    HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp \
      "$folder/$v" -x "$pid" -s 1 "${viewOptions[@]}" >"$home/$v.log" 2>&1 &
    viewPids+=($!)
    started+=($!)
  done
}

stop() {
  for p in "$@"; do kill "$p" 2>/dev/null || true; done
  for p in "$@"; do wait "$p" 2>/dev/null || true; done
}

# One case: the server with its options, the views, settle, measure, print.
run_case() {
  local label=$1 scenario=$2 record=$3 figures=() i extra
  shift 3
  start_server "$scenario" "$@"
  start_views
  sleep "$settle"
  for p in "${viewPids[@]}"; do
    kill -0 "$p" 2>/dev/null || { echo "a view ended early: $(cat "$home"/qvx_*.log)" >&2; exit 1; }
  done
  measure "$pid" "${viewPids[@]}" >"$base/figures"
  mapfile -t figures <"$base/figures"
  extra=
  [[ $record == yes ]] && extra="; $("$probe" --record "$pid")"
  printf '%-32s %-13s %5.1f %%   %s%s\n' "$label" qvx_serv "${figures[0]}" "$(cat "$base/threads")" "$extra"
  for i in "${!views[@]}"; do
    printf '%-32s %-13s %5.1f %%\n' "$label" "${views[i]}" "${figures[i + 1]}"
  done
  stop "${viewPids[@]}" "$pid"
}

echo "programs: $folder, $settle s settle, $seconds s measured, $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_case "following the demo (19200 Bd)" demo no -a
run_case "following the stress (4 M/s)" stress yes -a "$stressProject"
run_case "stopped, all views open" demo no
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
