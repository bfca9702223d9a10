/*
 * Exactly 1 takes the singular text; any other count, 0 included, takes the plural.
 */
#include "assign/KeyPressText.h"

#include "toolkit/UiLanguage.h"

QString KeyPressText(int presses) {
    return presses == 1 ? UiLanguage::Tr("1 key press")
                        : UiLanguage::Tr("%1 key presses").arg(presses);
}
