#!/usr/bin/env bash
# Records the stress scenario for a while through the real qvx_serv of a
# release tree and prints what it kept: events stored against the line rate,
# gap events and the longest pump stall.
#   scripts/measure-stress.sh [quiet|loaded] [seconds] [build tree] [server options...]
# "loaded" keeps every core busy meanwhile (one `yes > /dev/null` per core,
# each in a session of its own: the kernel schedules sessions as groups, and
# a user's other work runs in sessions of its own, not in the server's).
# The display server and qvx_serv (the probe starts it) run in sessions of
# their own too, as a desktop runs them apart from each other and from the
# user's other work: in the script's one session they shared one scheduling
# group's processor time with the probe, against a whole group for each yes.
# Runs of 40 s by default: the record file ends at 4 GiB, 44.7 s of the line.
# Needs the tree's qvx_serv and qvxserver_stress_record (QVX_BENCHMARKS=ON)
# and Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-quiet}
seconds=${2:-40}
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
displays=$(mktemp)
xvfb=
trap 'stop_load; [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null; rm -f "$project" "$displays"' EXIT
sed -e 's/^\( *Bitrate\) 19200$/\1 20000000/' -e 's/^\( *Parity\) 2$/\1 0/' \
  data/Defaults/QVX-RS232-PLUS-QVX00001.qvxprj >"$project"
grep -q 'Bitrate 20000000' "$project" || { echo "cannot set the line in the project" >&2; exit 2; }

# Xvfb takes a free display and names it once it accepts clients.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displays" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $displays ]] && break; sleep 0.1; done
[[ -s $displays ]] || { echo "Xvfb did not start" >&2; exit 2; }

autogroup=$(cat /proc/sys/kernel/sched_autogroup_enabled 2>/dev/null || echo -)
echo "mode $mode, autogroup $autogroup, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
DISPLAY=":$(head -n1 "$displays")" "$probe" "$server" "$project" "$seconds" "$@"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
