#pragma once
#include <QString>
#include <functional>

#include "mainwnd/KeyMark.h"
#include "record/RecordedSlot.h"

// The words that say what a key does, in the current language, for its tooltip, its accessible
// description and the dialog: "W — macro “Reload”, 12 steps, repeated 1×", "CapsLock → Ctrl Left",
// "F1 → Volume up", "F5 — assigned elsewhere".
class KeyDetailsText {
public:
    // The name of a key code (the picture's name, else the key code table's, else the number).
    using KeyName = std::function<QString(uint8_t code)>;

    static QString Words(const QString& keyName, const RecordedSlot& slot, const KeyName& nameOf);
    // Only what the slot does, without the key's name ("macro “Reload”, 12 steps, repeated 1×").
    static QString What(const RecordedSlot& slot, const KeyName& nameOf);
    static KeyMark MarkFor(SlotKind kind);
};
