#pragma once
#include <QString>

// The one unit a macro's length is told in, everywhere: key presses, a press and its release being
// one ("1 key press", "4 key presses"), in the current language.
QString KeyPressText(int presses);
