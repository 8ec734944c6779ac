#!/usr/bin/env bash
# End to end: the demo's run on a virtual display of its own, into a folder
# whose name has blanks, quotes and an ampersand. It must leave a record file
# of numbered events that qvx_format reads, a picture of the screen, and name
# both in its last lines.
#   QVX_DEMO_BIN=<program folder> test_demo_run.sh
set -euo pipefail
scripts=$(cd "$(dirname "$0")/.." && pwd)
bin=${QVX_DEMO_BIN:?the folder of the programs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/demo \"out\" & more"
unset DISPLAY
fail() { echo "FAIL: $*" >&2; [ ! -f "$work/run.log" ] || cat "$work/run.log" >&2; exit 1; }

QVX_DEMO_BIN=$bin QVX_DEMO_DATA=$scripts/../data DEMO_SECONDS=3 \
  bash "$scripts/with-display.sh" --screen 1280x900x24 bash "$scripts/demo-run.sh" "$out" >"$work/run.log" 2>&1 ||
  fail "the demo's run ended with $?"

records=()
while IFS= read -r -d '' f; do records+=("$f"); done < <(find "$out" -maxdepth 1 -name 'modbus-demo-*.qvxlog' -print0)
[ ${#records[@]} -eq 1 ] || fail "${#records[@]} record files in the output folder, not one"
record=${records[0]}
size=$(stat -c %s "$record")
[ "$size" -gt 3072 ] && [ $(((size - 3072) % 24)) -eq 0 ] || fail "the record file is no header and whole events ($size bytes)"

# Numbered events: the first rows are 0, 1, 2, ... in record order.
"$bin/qvx_format" -F P <"$record" | head -n 50 >"$work/numbers.txt" || true
[ "$(wc -l <"$work/numbers.txt")" -eq 50 ] || fail "fewer than 50 events in the record"
seq 0 49 | cmp -s - "$work/numbers.txt" || fail "the events are not numbered 0, 1, 2, ..."

screen=$out/demo-screen.png
[ "$(head -c 8 "$screen" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG picture of the screen"
[ "$(identify -format %wx%h "$screen")" = 1280x900 ] || fail "the picture is not of the whole screen"

tail -n 4 "$work/run.log" | grep -qF "record file   $record" || fail "the last lines do not name the record file"
tail -n 4 "$work/run.log" | grep -qF "screen        $screen" || fail "the last lines do not name the picture"
echo "PASS: $record ($(((size - 3072) / 24)) events), $screen"
