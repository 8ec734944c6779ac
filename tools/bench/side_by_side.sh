#!/usr/bin/env bash
# Measures the stream tools against cat on one large record file read as
# standard input, output to /dev/null; prints seconds, events per second and
# peak memory. Usage: side_by_side.sh <release build tree> [events] [file]
set -euo pipefail
tree=${1:?release build tree}
events=${2:-100000000}
file=${3:-${TMP:-/tmp}/qvx-bench-$events.qvxlog}
bin=$tree/bin
if [ ! -s "$file" ]; then
  "$tree/bench/qvxtools_make_record" "$events" > "$file"
fi
echo 'function trigger(data, dt, dir, changed) return false end' > "$file.lua"
run() {
  local name=$1; shift
  local start end rss
  start=$(date +%s.%N)
  rss=$( { /usr/bin/time -f '%M' "$@" < "$file" > /dev/null; } 2>&1 | tail -1)
  end=$(date +%s.%N)
  awk -v n="$name" -v s="$start" -v e="$end" -v c="$events" -v r="$rss" \
    'BEGIN { t = e - s; printf "%-28s %8.2f s %12.0f events/s %8d KB peak\n", n, t, c / t, r }'
}
cat "$file" > /dev/null  # warm the page cache
run "cat" cat
run "qvx_filter -a" "$bin/qvx_filter" -a
run "qvx_format (default)" "$bin/qvx_format"
run "qvx_trigger (trivial)" "$bin/qvx_trigger" --pre-trigger=0 "$file.lua"
