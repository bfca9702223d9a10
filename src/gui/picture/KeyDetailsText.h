#pragma once
#include <QString>
#include <functional>

#include "macro/MacroLibrary.h"
#include "picture/KeyMark.h"
#include "record/RecordedSlot.h"

// The words that say what a key does, in the current language, for its tooltip, its accessible
// description and the dialog: "W — macro “Reload”, 12 steps, repeated 1×", "CapsLock → Ctrl Left",
// "F1 → Volume up", "F5 — assigned elsewhere". A macro key is also set against the library: "W holds
// an older version of “Reload”" once the group was edited after the key was written.
class KeyDetailsText {
public:
    // The name of a key code (the picture's name, else the key code table's, else the number).
    using KeyName = std::function<QString(uint8_t code)>;

    // library: the user's macros (nullptr: a macro is described as written, without comparing).
    static QString Words(const QString& keyName, const RecordedSlot& slot, const KeyName& nameOf,
                         const MacroLibrary* library = nullptr);
    // Only what the slot does, without the key's name ("macro “Reload”, 6 key presses, repeated 1×").
    static QString What(const RecordedSlot& slot, const KeyName& nameOf,
                        const MacroLibrary* library = nullptr);
    // The few characters the keycap shows under its printed legend: the target key ("Ctrl"), the
    // media key's symbol or short word, the key chord's short name ("Copy"), the macro's name as
    // the library now calls it. Empty for a key assigned elsewhere. The painter elides it to fit.
    static QString CapText(const RecordedSlot& slot, const KeyName& nameOf,
                           const MacroLibrary* library = nullptr);
    static KeyMark MarkFor(SlotKind kind);
    // The same, where a macro key holding an older version of its group has a mark of its own.
    static KeyMark MarkFor(const RecordedSlot& slot, const MacroLibrary* library);
};
