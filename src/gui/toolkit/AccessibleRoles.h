#pragma once

// The roles Qt gives plain frames and windows, corrected for screen readers: Qt exposes a plain
// QFrame with the window role, and screen readers ignore focus inside a window that is not
// active, so a card made of a frame silenced everything in it. Frames become groupings (lines
// separators), containers that name a label in "groupLabel" groupings named by it, and top-level
// widgets windows. Installed once, by the first layout loader.
namespace AccessibleRoles {
void Install();
}
