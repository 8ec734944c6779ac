#!/usr/bin/env bash
# Runs a command where its windows can appear: on the display in DISPLAY when
# one answers, else on a virtual display of its own (Xvfb, with the openbox
# window manager when it is installed, so that windows get their frames:
# cmake/run_gui_test.sh, as the GUI tests run).
# On the virtual display QVX_VIRTUAL_DISPLAY=1 is set for the command.
#   with-display.sh [--virtual] [--screen WxHxD] command [arguments...]
# --virtual: a virtual display even when a real one answers (pictures that do
# not depend on the user's desktop).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
screen=1280x800x24
virtual=no
while [ $# -gt 0 ]; do
  case "$1" in
    --virtual) virtual=yes; shift ;;
    --screen) screen=${2:?--screen takes WxHxD}; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--virtual] [--screen WxHxD] command [arguments...]" >&2; exit 2; }

if [ "$virtual" = no ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# The GUI tests' own display: a fresh Xvfb that picks a free display number
# itself, and openbox on it. (xvfb-run's -a races parallel runs for a
# number, and its exit fails with xauth's lock on a busy machine.)
command -v Xvfb >/dev/null || { echo "$0: no display and no Xvfb (bash scripts/install-deps.sh installs it)" >&2; exit 1; }
manager=()
command -v openbox >/dev/null || manager=(--bare)
exec bash "$here/../cmake/run_gui_test.sh" "${manager[@]}" --screen "$screen" env QVX_VIRTUAL_DISPLAY=1 "$@"
