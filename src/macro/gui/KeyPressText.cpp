/*
 * Turns a count of key presses into translated text, singular for exactly one.
 */
#include "macro/gui/KeyPressText.h"

#include "ui/UiLanguage.h"

QString KeyPressText(int presses) {
    return presses == 1 ? UiLanguage::Tr("1 key press") : UiLanguage::Tr("%1 key presses").arg(presses);
}
