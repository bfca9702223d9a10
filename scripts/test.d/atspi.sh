#!/usr/bin/env bash
# What a screen reader sees: the built program under Xvfb with a private session bus and the
# accessibility bus, read through AT-SPI by tests/atspi/atspi_check.py (every window part named,
# no window inside the window, the keyboard-only assignment of a media key and its focus events).
# The user's files are untouched: the XDG folders and the emulated keyboard live in a temp folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KBDCONF_BUILD_DIR:-$root/build-test}
. "$root/tests/atspi/desktop.sh"

cmake --build "$build" --target kbdconf kbdctl kbdconf_data >/dev/null || { echo "atspi: FAILED: build"; exit 1; }
desktop_start atspi
export KBDCONF_BIN="$build/bin"
desktop_run "" /usr/bin/python3 "$root/tests/atspi/atspi_check.py" "$KBDCONF_BIN/kbdctl"
status=$?
if [ $status -ne 0 ]; then
  echo "atspi: the program's output:"
  cat "$work/kbdconf.log" "$work/xvfb.log"
fi
exit $status
