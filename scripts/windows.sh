# Finding the tool chain's windows on an X display, for the scripts that
# show or picture them (sourced; needs xdotool, xprop and xwininfo).

# The largest visible window of a program: the toolkit names its windows
# after the program.
window_of() {
  local id best= area=0 w h
  for id in $(xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null); do
    read -r w h < <(xdotool getwindowgeometry --shell "$id" | awk -F= '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {print w + 0, h + 0}')
    if [ $((w * h)) -gt "$area" ]; then
      area=$((w * h))
      best=$id
    fi
  done
  [ -n "$best" ] && echo "$best"
}

# The main window of a process (its visible window that is no dialog): found
# by the process id, whatever the program puts in its title.
main_window_of() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_NORMAL && { echo "$id"; return 0; }
  done
  return 1
}

# Waits up to a minute for the main window of a process and prints its id.
wait_main_window() {
  local _
  for _ in $(seq 600); do
    main_window_of "$1" && return 0
    kill -0 "$1" 2>/dev/null || { echo "process $1 ended without a window" >&2; return 1; }
    sleep 0.1
  done
  echo "no window of process $1 within 60 s" >&2
  return 1
}

# Waits up to a minute for a program's window and prints its id.
wait_window() {
  local _
  for _ in $(seq 600); do
    window_of "$1" && return 0
    sleep 0.1
  done
  echo "no window of $1 within 60 s" >&2
  return 1
}

# The window with the frame that the window manager put around it.
frame_of() {
  local parent root
  parent=$(xwininfo -children -id "$1" | awk '/Parent window id/ {print $4}')
  root=$(xwininfo -root | awk '/Window id/ {print $4}')
  if [ -n "$parent" ] && [ "$parent" != "$root" ]; then echo "$parent"; else echo "$1"; fi
}
