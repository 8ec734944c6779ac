#!/usr/bin/env bash
# Times the stream tools against cat on one record file read as standard input,
# each the median of five runs, side by side in one run of the script:
#   qvx_filter -a        and cat, both into /dev/null
#   qvx_format           (default columns) into /dev/null, in events per second
#   qvx_split -n 100000  and cat into one file, both in the same folder
#   qvx_trigger          (a trivial script) into /dev/null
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

now() { date +%s.%N; }
# median NAME COMMAND...: the median wall time of $runs runs, input from the
# record file; a command that writes files gets an empty folder each time.
median() {
  local name=$1; shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" && mkdir "$work/out"
    local start end
    start=$(now)
    (cd "$work/out" && "$@" < "$file")
    end=$(now)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" > "$work/$name.time"
}
cat "$file" > /dev/null # the page cache holds the record from here on

median cat_null sh -c 'cat > /dev/null'
median filter sh -c "'$bin/qvx_filter' -a > /dev/null"
median format sh -c "'$bin/qvx_format' > /dev/null"
median cat_file sh -c 'cat > one.qvxlog'
median split "$bin/qvx_split" -n 100000
median trigger sh -c "'$bin/qvx_trigger' --pre-trigger=0 '$work/trivial.lua' > /dev/null"

t() { cat "$work/$1.time"; }
report() { # name seconds [seconds of the cat it is measured against]
  awk -v n="$1" -v t="$2" -v r="${3:-0}" -v c="$events" 'BEGIN {
    printf "%-28s %8.3f s %14.0f events/s", n, t, c / t
    if (r > 0) printf "   %.2fx cat", t / r
    printf "\n" }'
}
echo "$events events, $(stat -c %s "$file") bytes, median of $runs runs"
report "cat > /dev/null" "$(t cat_null)"
report "qvx_filter -a > /dev/null" "$(t filter)" "$(t cat_null)"
report "qvx_format > /dev/null" "$(t format)"
report "cat > one file" "$(t cat_file)"
report "qvx_split -n 100000" "$(t split)" "$(t cat_file)"
report "qvx_trigger (trivial)" "$(t trigger)"
