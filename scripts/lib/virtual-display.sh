# Sourced by the scripts that need an X display: starts a private Xvfb on a
# free display number and exports DISPLAY; stop_virtual_display ends it.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
LOCKVANE_XVFB_PID=""

start_virtual_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$LOCKVANE_VIRTUAL_SCREEN" -nolisten tcp >/dev/null 2>&1 &
    LOCKVANE_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$LOCKVANE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$LOCKVANE_XVFB_PID" 2>/dev/null
  done
  return 1
}

stop_virtual_display() {
  if [ -n "$LOCKVANE_XVFB_PID" ]; then
    kill "$LOCKVANE_XVFB_PID" 2>/dev/null
    wait "$LOCKVANE_XVFB_PID" 2>/dev/null
    LOCKVANE_XVFB_PID=""
  fi
}
