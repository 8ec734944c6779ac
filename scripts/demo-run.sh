#!/usr/bin/env bash
# The demo's run, on a display (scripts/demo.sh starts it through
# with-display.sh): qvx_serv records the simulated analyzer with the event
# view and the signal view open, a stop signal closes it, which saves the
# recording into the output folder, and qvx_format prints its first rows.
# On a virtual display (QVX_VIRTUAL_DISPLAY=1) a picture of the screen is
# written beside the record file.
#   QVX_DEMO_BIN=build/demo/bin QVX_DEMO_DATA=data demo-run.sh OUTPUT_FOLDER
set -euo pipefail
out=$1
bin=${QVX_DEMO_BIN:?the folder of the programs}
data=${QVX_DEMO_DATA:?the data folder of the tree}
seconds=${DEMO_SECONDS:-6}
project=$out/modbus-demo.qvxprj
log=$out/qvx_serv.log
screen=$out/demo-screen.png
prefix=modbus-demo-

export QVX_SIMULATOR=demo
# A user data folder of the run's own: the user's settings and saved session
# stay as they are, the user's session does not change the demo, and what one
# run leaves there (its session, the stop signal's note for the next start)
# does not reach the next run.
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
mkdir -p "$out"

# Text inside a quoted value of a project file.
quoted() { local s=${1//\\/\\\\}; printf '%s' "${s//\"/\\\"}"; }

# The demo's project: the simulated analyzer's default settings (19200 8E1),
# autosave into the output folder, the server's bar on top and the event view
# and the signal view below it on a 1280x900 screen (the display block goes
# before the "}" that closes ControlSettings, the views after it).
sed "s|^        FilePrefix \"\"\$|        Directory \"$(quoted "$out" | sed 's/[|&\\]/\\&/g')\"\n        FilePrefix \"$prefix\"|" \
  "$data/Defaults/QVX-RS232-PLUS-QVX00001.qvxprj" |
  awk '
    $0 == "}" && !done { print "    Display\n    {\n        Geometry 934x75+0+0\n    }"; done = 1 }
    { print }
    END {
      print "OpenViews\n{"
      print "    qvx_log:1\n    {\n        args \" -s 1 -g 1280x330+0+110\"\n    }"
      print "    qvx_signal:2\n    {\n        args \" -s 1 -g 1280x400+0+475\"\n    }"
      print "}"
    }' >"$project"

# shellcheck source=windows.sh
source "$(dirname "$0")/windows.sh"

server=
finish() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$XDG_CONFIG_HOME"
}
trap finish EXIT
fail() { echo "demo: $1; the server's messages are in $log" >&2; exit 1; }

echo "demo: qvx_serv records the simulated analyzer's Modbus demo for $seconds s (messages: $log)"
"$bin/qvx_serv" -a "$project" >"$log" 2>&1 &
server=$!
# The server starts the views of the project; each window goes where the
# layout wants it, whatever the window manager chose.
move() { # window x y [width height]
  [ $# -lt 5 ] || xdotool windowsize "$1" "$4" "$5"
  xdotool windowmove "$1" "$2" "$3"
}
place() { # program x y [width height]
  local id
  id=$(wait_window "$1") || fail "the window of $1 did not appear"
  move "$id" "${@:2}"
}
# The server's window by its process id (its title names the analyzer and
# the project); the views it starts by their programs' names.
id=$(wait_main_window "$server") || fail "the window of qvx_serv did not appear"
move "$id" 0 0
place qvx_log 0 110 1280 330
place qvx_signal 0 475 1280 400
sleep "$seconds"
# The signal view shows the whole recording, as its View Total does (Ctrl+Home).
signal=$(window_of qvx_signal) && xdotool windowactivate --sync "$signal" key --clearmodifiers ctrl+Home 2>/dev/null && sleep 1 || true

if [ "${QVX_VIRTUAL_DISPLAY:-}" = 1 ]; then
  import -window root "$screen"
fi

# A stop signal closes the server as Quit does; with -a it saves the recording.
kill -TERM "$server"
status=0
wait "$server" || status=$?
server=
[ "$status" -eq 0 ] || fail "qvx_serv ended with $status"

record=$(find "$out" -maxdepth 1 -name "$prefix*.qvxlog" -newer "$project" -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
[ -n "$record" ] || fail "the server saved no record into $out"
events=$(( ($(stat -c %s "$record") - 3072) / 24 ))

echo "demo: the first rows of the record, through qvx_format (number, seconds, input, character):"
"$bin/qvx_format" <"$record" | head -n 20 || true

echo
echo "The demo's files are in $out:"
echo "  record file   $record ($events events)"
[ ! -f "$screen" ] || [ "${QVX_VIRTUAL_DISPLAY:-}" != 1 ] || echo "  screen        $screen"
echo "  project       $project"
