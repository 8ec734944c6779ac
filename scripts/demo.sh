#!/usr/bin/env bash
# The main job: installs what building and running need, builds the programs
# (optimised, no tests, no benchmarks) and shows the tool chain at work: the
# server qvx_serv records the simulated analyzer's Modbus demo (19200 8E1)
# with the event view qvx_log and the signal view qvx_signal open, saves the
# recording as a record file when it is closed, and qvx_format prints its
# first rows. Without a display it all runs on a virtual one, and a picture of
# that screen is written beside the record file.
#   demo.sh [output folder]      (default: ./qvx-demo)
# DEMO_SECONDS sets the recording time (default 6), JOBS the build's jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-qvx-demo}
mkdir -p "$out"
out=$(cd "$out" && pwd)

bash "$root/scripts/install-deps.sh"

tree=$root/build/demo
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Its own tree: the release tree of the tests builds the benchmarks as well.
# No precompiled headers: GCC reads the whole 170 MB image of the toolkit's
# headers into every compile, which costs this tree more than it saves (the
# four programs build in 100 s on 8 cores without, 178 s with).
cmake -S "$root" -B "$tree" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DQVX_TESTS=OFF -DQVX_BENCHMARKS=OFF -DQVX_WERROR=OFF -DQVX_PCH=OFF >/dev/null
cmake --build "$tree" -j "${JOBS:-$(nproc)}" --target qvx_serv qvx_log qvx_signal qvx_format

QVX_DEMO_BIN=$tree/bin QVX_DEMO_DATA=$root/data bash "$root/scripts/with-display.sh" --screen 1280x900x24 \
  bash "$root/scripts/demo-run.sh" "$out"
