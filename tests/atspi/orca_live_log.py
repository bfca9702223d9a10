#!/usr/bin/python3
"""Runs /usr/bin/orca with its arguments, its debug log written through line by line.

Orca buffers its debug file, so a test reading it while Orca runs would see the speech seconds
late or not at all; tests/atspi/orca_speech.py waits for Orca's log to go quiet after each key.
"""
import runpy
import sys

from orca import debug

_println = debug.println


def println(*args, **kwargs):
    _println(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()


debug.println = println
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
