#pragma once
#include <string>

// Tells a running kbdconf window that kbdctl changed the keyboard, so that it reads the keyboard
// back: one line "changed P\n" (P the profile kbdctl left active, 1-3, or 0 when it does not
// know) on the window's single-instance socket. Plain sockets, bounded waits; nobody listening is
// not an error. Returns whether the line was delivered.
bool NotifyWindowOfChange(const std::string& socketPath, int profile);
