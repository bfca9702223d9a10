#pragma once
#include <string>

// The file in which the emulated keyboard of `--demo` keeps its memory, for kbdconf and kbdctl
// alike, so that both talk to one keyboard that remembers between runs as a real one does: the
// file KBDCONF_EMULATOR_STATE names, else "emulated-keyboard.state" in the user's state folder
// (which is created when missing; when it cannot be, the keyboard says so at its first save).
std::string DemoKeyboardMemoryPath();
