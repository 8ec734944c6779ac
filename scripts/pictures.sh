#!/usr/bin/env bash
# Makes the README's pictures from the real programs, on a virtual display
# with openbox, against the simulated analyzer's Modbus demo:
#   demo-screen.png  the demo's screen, as scripts/demo.sh shows it
#   <program>.png    each window cut out with its frame: the server's main
#                    window with the shipped example record, then each view
#                    and editor opened against it in turn
# into docs/pictures.
#   pictures.sh [program folder [picture...]]
# The program folder defaults to build/demo/bin (`cmake --build build/demo`
# builds every program there); naming pictures (demo-screen, qvx_serv,
# qvx_log, ...) makes only those.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/demo/bin}" && pwd)
[ $# -eq 0 ] || shift
wanted=("$@")
pictures=$root/docs/pictures
# Whether a picture is to be made.
wanted() {
  [ ${#wanted[@]} -eq 0 ] && return 0
  local w
  for w in "${wanted[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

if [ "${QVX_VIRTUAL_DISPLAY:-}" != 1 ]; then
  for tool in xdotool xwininfo openbox import xvfb-run; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (bash scripts/install-deps.sh)" >&2; exit 1; }
  done
  for program in qvx_serv qvx_log qvx_signal qvx_format; do
    [ -x "$bin/$program" ] || { echo "$0: $bin/$program is missing" >&2; exit 1; }
  done
  exec bash "$root/scripts/with-display.sh" --virtual --screen 1280x900x24 bash "$0" "$bin" "$@"
fi

# shellcheck source=windows.sh
source "$root/scripts/windows.sh"
work=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
mkdir -p "$pictures" "$work/config"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC NO_AT_BRIDGE=1

if wanted demo-screen; then
  QVX_DEMO_BIN=$bin QVX_DEMO_DATA=$root/data bash "$root/scripts/demo-run.sh" "$work/demo" >"$work/demo.log" ||
    { cat "$work/demo.log" >&2; exit 1; }
  cp "$work/demo/demo-screen.png" "$pictures/demo-screen.png"
  echo "pictures: $pictures/demo-screen.png"
fi

export XDG_CONFIG_HOME=$work/config QVX_SIMULATOR=demo
snap() { # name window [keys...]
  xdotool windowactivate --sync "$2" >/dev/null 2>&1 || true
  sleep 1
  local key
  for key in "${@:3}"; do
    xdotool key --clearmodifiers "$key"
    sleep 0.5
  done
  import -window "$(frame_of "$2")" "$pictures/$1.png"
  echo "pictures: $pictures/$1.png"
}

# The windows show the shipped example (a record of the simulated analyzer's
# Modbus demo, 19200 8E1), opened as "Examples" opens it: its project with
# the record beside it, copied so that nothing is written into the tree.
cp "$root/data/examples/ModbusDemo.qvxprj" "$root/data/examples/ModbusDemo.qvxlog" "$work/"
"$bin/qvx_serv" "$work/ModbusDemo.qvxprj" >"$work/qvx_serv.log" 2>&1 &
server=$!
id=$(wait_main_window "$server")
sleep 4
! wanted qvx_serv || snap qvx_serv "$id"

# Each window as the server starts it: the server's process id after -x, then
# its options.
# KEYS: keys pressed in the window before its picture is taken.
open_window() { # program options...
  local program=$1 pid id
  shift
  wanted "$program" || return 0
  [ -x "$bin/$program" ] || { echo "$0: $bin/$program is missing" >&2; return 1; }
  "$bin/$program" -x "$server" "$@" </dev/null >>"$work/windows.log" 2>&1 &
  pid=$!
  id=$(wait_main_window "$pid")
  xdotool windowmove "$id" 20 20
  sleep 3
  # shellcheck disable=SC2086 # one key a word
  snap "$program" "$id" ${KEYS:-}
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
open_window qvx_log -s 1 -g 900x420+20+20
open_window qvx_dump -s 1 -g 900x420+20+20
open_window qvx_protocol -s 1 -t ModbusRtu -g 900x420+20+20
# The whole record, then zoomed in on its first frames.
KEYS="ctrl+Home ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus ctrl+plus" open_window qvx_signal -s 0 -g 1100x480+20+20
open_window qvx_switch -g 900x560+20+20
# A script name relative to the Templates folder, as the server sends it.
open_window qvx_editor -g 900x560+20+20 ProtocolView/ModbusRtu.qvxtml

# The LED tester shows the current line state: a server that records.
if wanted qvx_check; then
  kill -TERM "$server"
  wait "$server" || true
  "$bin/qvx_serv" -a --exit-without-saving "$work/ModbusDemo.qvxprj" >>"$work/qvx_serv.log" 2>&1 &
  server=$!
  wait_main_window "$server" >/dev/null
  sleep 2
  open_window qvx_check -s 1
fi
