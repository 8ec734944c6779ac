#!/usr/bin/env bash
# The main job: installs the dependencies, builds the optimised programs and
# records a few seconds from the simulated analyzer's demo scenario (Modbus RTU
# at 19200 8E1). With a display, the server qvx_serv records at once (-a) and
# a signal closes it; without one, the console chain prints the stream as
# text columns.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh release
bin=build/release/bin
seconds=${DEMO_SECONDS:-5}

export QVX_SIMULATOR=${QVX_SIMULATOR:-demo}
# SIGINT after a few seconds is the programs' normal stop (as Ctrl-C would be).
# --preserve-status: the program's own exit status (0 after a clean stop), not timeout's 124.
if [ -n "${DISPLAY:-}" ] && [ -x "$bin/qvx_serv" ]; then
  timeout --preserve-status -s INT "$seconds" "$bin/qvx_serv" -a
else
  timeout --preserve-status -s INT "$seconds" "$bin/qvx_record" -b 19200 -p 8E1 | "$bin/qvx_format"
fi
