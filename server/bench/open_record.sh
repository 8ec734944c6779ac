#!/usr/bin/env bash
# Opens a record file in qvx_serv (the simulated analyzer, a home of its own)
# and prints how long it took until a view could show the first events and
# until the whole record was there, and whether the record was read where it
# lies or copied. Run it on a display (or under cmake/run_gui_test.sh):
#   server/bench/open_record.sh BIN_DIR RECORD_FILE
# A record at the 4 GiB limit: bin/qvxtools_make_record 178956970 > /tmp/big.qvxlog
set -eu
[ $# -eq 2 ] || { echo "usage: $0 BIN_DIR RECORD_FILE" >&2; exit 2; }
bin=$(cd "$1" && pwd)
file=$(realpath "$2")
home=$(mktemp -d "${TMPDIR:-/tmp}/qvx-open-record.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT

before=$(ls /dev/shm | grep '^qvx-log-' || true)
start=$(date +%s.%N)
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
  QVX_SIMULATOR=demo "$bin/qvx_serv" "$file" >"$home/serv.log" 2>&1 &
server=$!

# The count object of the new record: its count at byte 0 and, when the items
# lie in another file, that file's path behind byte 48 (SharedArrayHeader).
python3 - "$file" "$start" "$before" "$server" <<'EOF'
import os, struct, sys, time
file, start, before, server = sys.argv[1], float(sys.argv[2]), set(sys.argv[3].split()), int(sys.argv[4])
size = os.path.getsize(file)
total = (size - 3072) // 24
first = None
deadline = time.time() + 600
while time.time() < deadline:
    if not os.path.exists("/proc/%d" % server):
        sys.exit("qvx_serv ended")
    for name in os.listdir("/dev/shm"):
        if not name.startswith("qvx-log-") or name in before:
            continue
        try:
            with open("/dev/shm/" + name, "rb") as f:
                block = f.read(48 + 4096)
        except OSError:
            continue
        if len(block) < 48:
            continue
        count = struct.unpack_from("<I", block, 0)[0]
        path_bytes = struct.unpack_from("<I", block, 32)[0]
        shown = block[48:48 + path_bytes].decode(errors="replace") if path_bytes else ""
        if count > 0 and first is None:
            first = time.time() - start
            print("first events after %.2f s (%s)" % (first, "in place: " + shown if shown else "in a copy"))
        if count >= total:
            print("all %d events after %.2f s" % (count, time.time() - start))
            sys.exit(0)
    time.sleep(0.02)
sys.exit("timed out")
EOF
