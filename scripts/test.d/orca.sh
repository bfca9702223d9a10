#!/usr/bin/env bash
# What a screen-reader user hears: the screen reader Orca with its debug log, the keyboard-only
# assignment of a media key and a lighting value, in English and in Chinese
# (tests/atspi/orca_speech.sh; its packages in scripts/setup.d/orca.packages).
root=$(cd "$(dirname "$0")/../.." && pwd)
KBDCONF_BUILD_DIR=${KBDCONF_BUILD_DIR:-$root/build-test} exec bash "$root/tests/atspi/orca_speech.sh" en cn
