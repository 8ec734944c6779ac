#!/usr/bin/env bash
# Times the stream tools against cat on one record file read as standard input,
# each the median of five runs, side by side in one run of the script:
#   qvx_filter -a        and cat, both into /dev/null
#   qvx_format           (default columns) into /dev/null, in events per second
#   qvx_split -n 100000  and cat into one file, both in the same folder
#   qvx_trigger          (a trivial script) into /dev/null
# Beside each median wall time it gives the median CPU time (user + system) of
# the same runs, which a loaded machine inflates far less.
# Usage: side_by_side.sh <release build tree> [events] [record file]
set -euo pipefail
tree=$(cd "${1:?release build tree}" && pwd)
events=${2:-10000000}
file=${3:-${TMP:-/tmp}/qvx-bench-$events.qvxlog}
bin=$tree/bin
runs=5
if [ ! -s "$file" ]; then
  "$tree/bench/qvxtools_make_record" "$events" > "$file"
fi
work=$(mktemp -d "${TMP:-/tmp}/qvx-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo 'function trigger(data, dt, dir, changed) return false end' > "$work/trivial.lua"

# median NAME COMMAND...: the median wall and CPU times of $runs runs, input
# from the record file; a command that writes files gets an empty folder each time.
median() {
  local name=$1; shift
  local walls=() cpus=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir "$work/out"
    local TIMEFORMAT='%R %U %S'
    { time (cd "$work/out" && "$@" < "$file" 2>>"$work/stderr"); } 2> "$work/one.time"
    read -r wall user sys < "$work/one.time"
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
  done
  printf '%s\n' "${walls[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" > "$work/$name.time"
  printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" > "$work/$name.cpu"
}
cat "$file" > /dev/null # the page cache holds the record from here on

median cat_null sh -c 'cat > /dev/null'
median filter sh -c "'$bin/qvx_filter' -a > /dev/null"
median format sh -c "'$bin/qvx_format' > /dev/null"
median cat_file sh -c 'cat > one.qvxlog'
median split "$bin/qvx_split" -n 100000
median trigger sh -c "'$bin/qvx_trigger' --pre-trigger=0 '$work/trivial.lua' > /dev/null"

t() { cat "$work/$1.time"; }
report() { # name [name of the cat it is measured against]
  awk -v n="$2" -v t="$(t "$1")" -v u="$(cat "$work/$1.cpu")" -v r="${3:+$(t "$3")}" -v c="$events" 'BEGIN {
    printf "%-28s %7.3f s %12.0f events/s %7.3f s CPU", n, t, c / t, u
    if (r > 0) printf "   %.2fx cat", t / r
    printf "\n" }'
}
echo "$events events, $(stat -c %s "$file") bytes, median of $runs runs (wall, events/s of the wall time, CPU)"
report cat_null "cat > /dev/null"
report filter "qvx_filter -a > /dev/null" cat_null
report format "qvx_format > /dev/null"
report cat_file "cat > one file"
report split "qvx_split -n 100000" cat_file
report trigger "qvx_trigger (trivial)"
if [ -s "$work/stderr" ]; then
  echo "standard error of the runs:" >&2
  sort -u "$work/stderr" >&2
fi
