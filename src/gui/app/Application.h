#pragma once
#include <QString>

// Command-line choices of the program.
struct StartOptions {
    bool demo = false;   // --demo: the emulated keyboard instead of the real one
    QString screenshot;  // --screenshot=FILE: write a picture of the main window and quit
    QString language;    // --lang=cn|en: override config.xml's language (screenshots)
    int ledMode = -1;    // --led-mode=N: pick LED mode N at start, as the user would
    bool exitAfterFirstPaint = false;  // --exit-after-first-paint: for the start-up benchmark
    bool help = false;
    bool version = false;   // --version: print the version and exit
    bool verbose = false;   // --verbose: the device layer's diagnostic lines on standard error
    bool udevRule = false;  // --udev-rule: print the rule that grants the seat's user access
    QString error;          // an argument we do not know
};

StartOptions ParseStartOptions(int argc, char** argv);

// The program: start-up, the main window's message loop, and the shutdown in reverse order.
// Returns the process exit code.
int RunApplication(int argc, char** argv);

class CMainDlg;
class InstanceServer;

// When kbdctl says on the instance socket that it changed the keyboard, the window takes the
// profile kbdctl left active and reads the keyboard back, so marks and details follow.
void FollowKeyboardChangesElsewhere(InstanceServer& server, CMainDlg& window);

// Whether a display server can be reached for the platform Qt would choose (X, also under
// Wayland desktops; a local server must answer on its socket). Without one, Qt aborts; we stop
// first with `message` for standard error.
bool DisplayAvailable(QString* message);
