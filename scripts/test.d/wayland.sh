#!/usr/bin/env bash
# kbdconf on a real Wayland compositor: a headless weston, the program's start-up to its first
# paint with Qt's Wayland platform (never XWayland: no X server is offered), then the window, a
# dialog and a menu (tests/gui/WaylandTest.cpp). Skipped (not failed) only where weston itself
# cannot start on the machine.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KBDCONF_BUILD_DIR:-$root/build-test}

if ! command -v weston >/dev/null; then
  echo "wayland: weston is not installed (scripts/setup --test installs it); skipped"
  exit 0
fi
cmake --build "$build" --target kbdconf kbdconf_data gui_tests >/dev/null || { echo "wayland: FAILED: build"; exit 1; }

runtime=$(mktemp -d)
chmod 0700 "$runtime"
weston_pid=
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT

XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=kbdconf-wayland --no-config \
  --idle-time=0 --width=1920 --height=1080 --log="$runtime/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 50); do
  [ -S "$runtime/kbdconf-wayland" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/kbdconf-wayland" ]; then
  echo "wayland: weston could not start here; skipped. Its log:"
  sed 's/^/  /' "$runtime/weston.log" 2>/dev/null | tail -n 20
  exit 0
fi

status=0
fail() { echo "wayland: FAILED: $*"; status=1; }
# Only Wayland: no DISPLAY, so that nothing can end up on X; Qt ends rather than fall back.
on_wayland=(env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=kbdconf-wayland QT_QPA_PLATFORM=wayland)

"${on_wayland[@]}" timeout 30 "$build/bin/kbdconf" --demo --exit-after-first-paint \
  >"$runtime/start.log" 2>&1 || { sed 's/^/  /' "$runtime/start.log"; fail "the program did not start on Wayland"; }
grep -q "failed to start\|Could not load the Qt platform plugin" "$runtime/start.log" && fail "Qt's Wayland platform did not load"

# The test program makes a runtime folder of its own: the compositor is named by its full path.
(cd "$build/tests" && env -u DISPLAY WAYLAND_DISPLAY="$runtime/kbdconf-wayland" QT_QPA_PLATFORM=wayland \
  KBDCONF_WAYLAND_TEST=1 timeout 60 ./gui_tests --gtest_filter='OnWaylandTest.*' --gtest_brief=1) ||
  fail "the window, a dialog or a menu on Wayland"

[ $status = 0 ] && echo "wayland: the window, a dialog and a menu open on weston $(weston --version | cut -d' ' -f2) through Qt's Wayland platform"
exit $status
