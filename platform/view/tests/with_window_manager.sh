#!/bin/sh
# with_window_manager.sh PROGRAM [ARGS...]: runs PROGRAM on the X server of
# $DISPLAY under a window manager (openbox), as a desktop has one: windows
# get a frame with a title bar, and the focus goes where the window manager
# gives it. Started inside xvfb-run; the window manager is up before PROGRAM
# starts and stopped after it; PROGRAM's exit status is the script's.
# PROGRAM learns the window manager's process (OSTRIVEL_WINDOW_MANAGER_PID)
# to hold it a moment, as a busy one answers late.
# Without openbox PROGRAM runs alone, and says so.
if ! command -v openbox >/dev/null 2>&1; then
  echo "with_window_manager.sh: openbox is not installed; running without a window manager" >&2
  exec "$@"
fi
ready=$(mktemp -d) || exit 1
# Its own configuration as installed; --startup tells when it has taken the
# screen.
openbox --sm-disable --startup "touch $ready/up" >"$ready/log" 2>&1 &
wm=$!
waited=0
while [ ! -e "$ready/up" ]; do
  if ! kill -0 "$wm" 2>/dev/null || [ "$waited" -ge 100 ]; then
    echo "with_window_manager.sh: openbox did not start:" >&2
    cat "$ready/log" >&2
    kill "$wm" 2>/dev/null
    rm -rf "$ready"
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
OSTRIVEL_WINDOW_MANAGER=openbox OSTRIVEL_WINDOW_MANAGER_PID=$wm "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$ready"
exit $status
