# Sourced by the stages that read kbdconf as a screen reader does (scripts/test.d/atspi.sh,
# tests/atspi/orca_speech.sh): a display, a home and a session bus of their own, so that neither
# the user's desktop nor the user's files are touched.
#   desktop_start NAME                  Xvfb and the temp home ($work, removed on exit); NAME prefixes failures
#   desktop_run "KBDCONF ARGS" CMD...   runs CMD on a private session bus with kbdconf started first
# KBDCONF_BIN must name the folder of the built kbdconf.

work=$(mktemp -d)
xvfb_pid=
desktop_cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap desktop_cleanup EXIT

desktop_start() {
  local name=$1 display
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
  [ -n "$xvfb_pid" ] || { cat "$work/xvfb.log"; echo "$name: FAILED: Xvfb did not start"; exit 1; }

  mkdir -p "$work/config" "$work/data" "$work/state" "$work/cache" "$work/run"
  chmod 0700 "$work/run"
  export DISPLAY=":$display" HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
    KBDCONF_EMULATOR_STATE="$work/keyboard.state" KBDCONF_EMULATOR_LOG="$work/keyboard.log" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LANG=C.UTF-8
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
}

# The session bus starts the accessibility bus (at-spi-bus-launcher) and its registry on demand.
desktop_run() {
  export KBDCONF_ARGS=$1
  shift
  timeout "${DESKTOP_TIMEOUT:-90}" dbus-run-session -- bash -c '
    "$KBDCONF_BIN/kbdconf" --demo $KBDCONF_ARGS >"$HOME/kbdconf.log" 2>&1 &
    app=$!
    "$@"
    status=$?
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    exit $status
  ' desktop_run "$@" 2> >(grep -v -e "Failed to set fd limit" -e "Activating service" -e "Successfully activated" \
            -e "SpiRegistry daemon is running" >&2)
}
