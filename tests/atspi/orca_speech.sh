#!/usr/bin/env bash
# What a screen-reader user hears: the built program and Orca under Xvfb on a private session bus,
# Orca writing its debug log, the keyboard-only assignment of a media key to F1 and a lighting
# value driven by tests/atspi/orca_speech.py, which prints the lines Orca spoke and checks them.
# No synthesizer is needed: Orca logs each "SPEECH OUTPUT" whether or not it can play it, and the
# speech server is kept from starting (SPEECHD_CMD) so that nothing outlives the run.
#   tests/atspi/orca_speech.sh [en] [cn]    both languages by default
#   KBDCONF_BUILD_DIR=dir                    the build to use (default: build)
#   KBDCONF_ORCA_KEEP=dir                    keep Orca's debug logs (orca-en.log, orca-cn.log) there
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KBDCONF_BUILD_DIR:-$root/build}

if ! command -v orca >/dev/null; then
  echo "orca: Orca is not installed (scripts/setup --test installs it); skipped"
  exit 0
fi
. "$root/tests/atspi/desktop.sh"
cmake --build "$build" --target kbdconf kbdconf_data >/dev/null || { echo "orca: FAILED: build"; exit 1; }
desktop_start orca
export KBDCONF_BIN="$work/bin" SPEECHD_CMD=/bin/false

status=0
langs=("$@")
[ $# = 0 ] && langs=(en cn)
for lang in "${langs[@]}"; do
  # Each language starts from a fresh keyboard and fresh settings: F1 unassigned, the dialog on
  # its first page. A program in the build tree keeps its files beside itself, so it runs from a
  # copy without the files an earlier run wrote there (macro.xml, store.xml, record.xml, window.xml).
  rm -rf "$work/config" "$work/data" "$work/state" "$work/cache" "$work/bin" "$work/keyboard.state" "$work/keyboard.log"
  mkdir -p "$work/config" "$work/data" "$work/state" "$work/cache" "$work/bin"
  cp -r "$build/bin/kbdconf" "$build/bin/config.xml" "$build/bin/keyboard.xml" "$build/bin/uires" "$work/bin/"
  log="$work/orca-$lang.log"
  # No key echo (Orca would say "tab" at every key) and no braille (there is no display to find).
  desktop_run "--lang=$lang" bash -c '
    /usr/bin/python3 "${3%/*}/orca_live_log.py" --disable=key-echo,braille --debug-file="$1" >"$HOME/orca.out" 2>&1 &
    orca=$!
    /usr/bin/python3 "$3" "$1" "$2"
    status=$?
    kill -0 $orca 2>/dev/null || { echo "orca: Orca ended early:"; cat "$HOME/orca.out"; status=1; }
    # Orca may hang on its way out (its shutdown waits on the bus): two seconds, then SIGKILL.
    kill $orca 2>/dev/null
    for _ in $(seq 20); do kill -0 $orca 2>/dev/null || break; sleep 0.1; done
    kill -9 $orca 2>/dev/null
    wait $orca 2>/dev/null
    exit $status
  ' _ "$log" "$lang" "$root/tests/atspi/orca_speech.py" || {
    status=1
    echo "orca: the program's output ($lang):"
    cat "$work/kbdconf.log"
  }
  [ -n "${KBDCONF_ORCA_KEEP:-}" ] && cp "$log" "$KBDCONF_ORCA_KEEP/"
done
exit $status
