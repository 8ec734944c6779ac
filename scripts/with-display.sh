#!/usr/bin/env bash
# Runs a command where its windows can appear: on the display in DISPLAY when
# one answers, else on a virtual display of its own (Xvfb, with the openbox
# window manager when it is installed, so that windows get their frames).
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

if [ "${1:-}" = --inside-virtual-display ]; then
  shift
  export QVX_VIRTUAL_DISPLAY=1
  wm=
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    # A window mapped before the window manager runs gets no frame.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  status=0
  "$@" || status=$?
  [ -z "$wm" ] || { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null || true; }
  exit "$status"
fi

if [ "$virtual" = no ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
command -v xvfb-run >/dev/null || { echo "$0: no display and no xvfb-run (bash scripts/install-deps.sh installs it)" >&2; exit 1; }
# -a: the first free display number; the server's own authority file.
exec xvfb-run -a -s "-screen 0 $screen" bash "$here/with-display.sh" --inside-virtual-display "$@"
