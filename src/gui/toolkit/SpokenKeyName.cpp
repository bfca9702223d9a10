/*
 * Turns a key legend into the words a screen reader says: a fixed table covers symbols and short
 * forms, a pattern covers keypad digits, and any other legend is passed through translation as it
 * stands.
 */
#include "toolkit/SpokenKeyName.h"

#include <QtGlobal>
#include <cstring>

#include "toolkit/UiLanguage.h"

namespace {

// One table entry: the legend as printed and the English words, which QT_TRANSLATE_NOOP marks for
// translation while leaving the text itself unchanged.
struct Spoken {
    const char* legend;
    const char* words;
};

// The legends that are not already words; the others (letters, digits, F1…, "Home") are
// spoken as printed, translated where a translation exists.
constexpr Spoken kSpoken[] = {
    {"~", QT_TRANSLATE_NOOP("kbdconf", "Tilde")},
    {"-", QT_TRANSLATE_NOOP("kbdconf", "Minus")},
    {"=", QT_TRANSLATE_NOOP("kbdconf", "Equals")},
    {"[", QT_TRANSLATE_NOOP("kbdconf", "Left bracket")},
    {"]", QT_TRANSLATE_NOOP("kbdconf", "Right bracket")},
    {"\\", QT_TRANSLATE_NOOP("kbdconf", "Backslash")},
    {";", QT_TRANSLATE_NOOP("kbdconf", "Semicolon")},
    {"\xE2\x80\x98", QT_TRANSLATE_NOOP("kbdconf", "Apostrophe")},  // the coordinate file's "‘"
    {"'", QT_TRANSLATE_NOOP("kbdconf", "Apostrophe")},
    {",", QT_TRANSLATE_NOOP("kbdconf", "Comma")},
    {".", QT_TRANSLATE_NOOP("kbdconf", "Period")},
    {"/", QT_TRANSLATE_NOOP("kbdconf", "Slash")},
    {"PAUSE", QT_TRANSLATE_NOOP("kbdconf", "Pause")},
    {"SpaceBar", QT_TRANSLATE_NOOP("kbdconf", "Space")},
    {"App", QT_TRANSLATE_NOOP("kbdconf", "Menu")},
    {"PrintScreen", QT_TRANSLATE_NOOP("kbdconf", "Print Screen")},
    {"ScrollLock", QT_TRANSLATE_NOOP("kbdconf", "Scroll Lock")},
    {"NumLock", QT_TRANSLATE_NOOP("kbdconf", "Num Lock")},
    {"CapsLock", QT_TRANSLATE_NOOP("kbdconf", "Caps Lock")},
    {"PageUp", QT_TRANSLATE_NOOP("kbdconf", "Page Up")},
    {"PageDown", QT_TRANSLATE_NOOP("kbdconf", "Page Down")},
    {"Pad /", QT_TRANSLATE_NOOP("kbdconf", "Keypad divide")},
    {"Pad *", QT_TRANSLATE_NOOP("kbdconf", "Keypad multiply")},
    {"Pad -", QT_TRANSLATE_NOOP("kbdconf", "Keypad minus")},
    {"Pad +", QT_TRANSLATE_NOOP("kbdconf", "Keypad plus")},
    {"Pad .", QT_TRANSLATE_NOOP("kbdconf", "Keypad decimal point")},
    {"Pad Enter", QT_TRANSLATE_NOOP("kbdconf", "Keypad Enter")},
};

}  // namespace

QString SpokenKeyName(const std::string& legend) {
    // A linear search where the first entry whose legend equals the argument wins; its words are
    // translated at call time, so the current language is used.
    for (const Spoken& s : kSpoken)
        if (legend == s.legend) return UiLanguage::Tr(s.words);
    // "Pad 7": a digit of the keypad.
    if (legend.size() == 5 && legend.compare(0, 4, "Pad ") == 0 && legend[4] >= '0' &&
        legend[4] <= '9')
        return UiLanguage::Tr("Keypad %1").arg(QChar(legend[4]));
    return UiLanguage::Tr(legend.c_str());
}
