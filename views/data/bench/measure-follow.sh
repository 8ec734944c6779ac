#!/usr/bin/env bash
# The processor use of qvx_dump following the simulated analyzer through the
# real programs of a release tree: qvx_serv records a scenario, qvx_dump
# follows it in auto mode; after a settle, the user and system ticks of both
# processes over the measured seconds (/proc/PID/stat), in % of one core.
#   views/data/bench/measure-follow.sh [scenario] [record: yes|no] [view] [settle] [seconds] [tree]
# scenario: demo (19200 Bd, the default) or stress; view: 0 A (default), 1 B, 2 A+B.
# Runs on a virtual display of its own under openbox (scripts/with-display.sh),
# with a home and configuration folder of its own.
set -euo pipefail
cd "$(dirname "$0")/../../.."
if [ "${1:-}" != --inside ]; then
  exec bash scripts/with-display.sh --virtual --screen 1280x1024x24 bash "$0" --inside "$@"
fi
shift
scenario=${1:-demo}
record=${2:-yes}
view=${3:-0}
settle=${4:-20}
seconds=${5:-10}
tree=${6:-build/release}
for f in "$tree/bin/qvx_serv" "$tree/bin/qvx_dump"; do
  [[ -x $f ]] || { echo "missing $f: build the release tree first" >&2; exit 2; }
done
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/tmp"
chmod 700 "$home/tmp"
options=(--ignore-unsaved-data --exit-without-saving)
[ "$record" = yes ] && options+=(-a)
HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp QVX_SIMULATOR=$scenario \
  "$tree/bin/qvx_serv" "${options[@]}" >"$home/server.log" 2>&1 &
server=$!
pids+=("$server")
sleep 3
HOME=$home XDG_CONFIG_HOME=$home/.config TMP=$home/tmp \
  "$tree/bin/qvx_dump" -x "$server" -s 1 -m "$view" >"$home/dump.log" 2>&1 &
dump=$!
pids+=("$dump")
sleep "$settle"
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=("$(ticks "$dump")" "$(ticks "$server")")
sleep "$seconds"
after=("$(ticks "$dump")" "$(ticks "$server")")
hz=$(getconf CLK_TCK)
printf '%s, record %s, view %s, %s s after %s s, load %s\n' "$scenario" "$record" "$view" "$seconds" "$settle" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
awk -v d=$((after[0] - before[0])) -v t="$hz" -v s="$seconds" 'BEGIN { printf "qvx_dump %5.1f %% of a core\n", 100 * d / t / s }'
awk -v d=$((after[1] - before[1])) -v t="$hz" -v s="$seconds" 'BEGIN { printf "qvx_serv %5.1f %% of a core\n", 100 * d / t / s }'
