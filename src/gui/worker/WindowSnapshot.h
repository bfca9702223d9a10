#pragma once
#include "protocol/LightingControlValues.h"

// What the window showed when the user asked for a keyboard command: the command works from
// this, not from widgets that may have changed while it waited in the queue.
struct WindowSnapshot {
    int profileSelection = -1;
    int ledModeSelection = -1;
    LightingControlValues controls;
};
