#!/usr/bin/env bash
# Runs one GUI test program on a display of its own, as on a user's desktop:
#   run_gui_test.sh [--bare] [--screen WxHxD] program [arguments...]
# --screen: the display's size and depth (default 1280x1024x24).
# A fresh Xvfb picks a free display number itself (-displayfd), so tests run in
# parallel never race for one; openbox manages its windows (placement, focus and
# the first size events are a window manager's), unless --bare asks for none.
# Every wait has a generous bound, never a fixed sleep: a busy machine is only slower.
set -u

window_manager=openbox
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case "$1" in
    --bare) window_manager=; shift ;;
    --screen)
      [[ ${2:-} =~ ^[0-9]+x[0-9]+x[0-9]+$ ]] || { echo "$0: --screen takes WxHxD" >&2; exit 2; }
      screen=$2
      shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--bare] [--screen WxHxD] program [arguments...]" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvx-gui-test.XXXXXX") || exit 2
server=
manager=
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Waits until the test holds (test "$1" "$2"), or the process has died.
wait_for_file() {
  local check=$1 file=$2 pid=$3 what=$4
  for _ in $(seq 1200); do
    test "$check" "$file" && return 0
    kill -0 "$pid" 2>/dev/null || { echo "$what ended before it was ready" >&2; return 1; }
    sleep 0.1
  done
  echo "$what was not ready after 120 s" >&2
  return 1
}

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
if ! wait_for_file -s "$work/display" "$server" Xvfb; then
  cat "$work/xvfb.log" >&2
  exit 2
fi
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

if [ -n "$window_manager" ]; then
  command -v "$window_manager" >/dev/null || {
    echo "$window_manager is missing (bash scripts/install-deps.sh --tests installs it)" >&2
    exit 2
  }
  # openbox runs the --startup command once it manages the screen.
  HOME="$work" openbox --sm-disable --startup "touch $work/managed" >"$work/openbox.log" 2>&1 &
  manager=$!
  if ! wait_for_file -e "$work/managed" "$manager" openbox; then
    cat "$work/openbox.log" >&2
    exit 2
  fi
  # The harness's own test holds the manager for a while, as a busy machine does.
  export QVX_WINDOW_MANAGER_PID=$manager
fi

"$@"
