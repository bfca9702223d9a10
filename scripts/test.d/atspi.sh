#!/usr/bin/env bash
# What a screen reader sees: the built program under Xvfb with a private session bus and the
# accessibility bus, read through AT-SPI by tests/atspi/atspi_check.py (every window part named,
# no window inside the window, the keyboard-only assignment of a media key and its focus events).
# The user's files are untouched: the XDG folders and the emulated keyboard live in a temp folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KBDCONF_BUILD_DIR:-$root/build-test}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target kbdconf kbdctl kbdconf_data >/dev/null || { echo "atspi: FAILED: build"; exit 1; }

# A display of our own, well above those of a session and of xvfb-run (99 and up). -noreset: the
# accessibility bus launcher connects and leaves early, and a reset then would drop the program.
for _ in $(seq 20); do
  display=$((200 + RANDOM % 600))
  [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$display" ] && break
  xvfb_pid=
done
[ -n "$xvfb_pid" ] || { cat "$work/xvfb.log"; echo "atspi: FAILED: Xvfb did not start"; exit 1; }

mkdir -p "$work/config" "$work/data" "$work/state" "$work/cache" "$work/run"
chmod 0700 "$work/run"
export DISPLAY=":$display" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
  KBDCONF_EMULATOR_STATE="$work/keyboard.state" KBDCONF_EMULATOR_LOG="$work/keyboard.log" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# The session bus starts the accessibility bus (at-spi-bus-launcher) and its registry on demand.
export KBDCONF_BIN="$build/bin"
timeout 90 dbus-run-session -- bash -c '
  "$KBDCONF_BIN/kbdconf" --demo >"$HOME/kbdconf.log" 2>&1 &
  app=$!
  /usr/bin/python3 "'"$root"'/tests/atspi/atspi_check.py" "$KBDCONF_BIN/kbdctl"
  status=$?
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  exit $status
' 2> >(grep -v -e "Failed to set fd limit" -e "Activating service" -e "Successfully activated" \
          -e "SpiRegistry daemon is running" >&2)
status=$?
if [ $status -ne 0 ]; then
  echo "atspi: the program's output:"
  cat "$work/kbdconf.log" "$work/xvfb.log"
fi
exit $status
