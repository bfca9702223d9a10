/*
 * Builds the translated phrase that says what a recorded slot does, and picks the badge kind for a
 * slot kind. What chooses a phrase by the slot's kind, and Words puts the key's name in front of
 * it. MarkFor maps each slot kind to a mark and never yields None.
 */
#include "mainwnd/KeyDetailsText.h"

#include "ui/UiLanguage.h"

namespace {

QString Quoted(const std::string& name) { return UiLanguage::Tr("“%1”").arg(QString::fromStdString(name)); }

}  // namespace

KeyMark KeyDetailsText::MarkFor(SlotKind kind) {
    switch (kind) {
    case SlotKind::Macro: return KeyMark::Macro;
    case SlotKind::Chord: return KeyMark::Chord;
    case SlotKind::Key: return KeyMark::Remap;
    case SlotKind::Media: return KeyMark::Media;
    // Unknown, like any value not listed, falls through to KeyMark::Unknown after the switch.
    case SlotKind::Unknown: break;
    }
    return KeyMark::Unknown;
}

QString KeyDetailsText::What(const RecordedSlot& slot, const KeyName& nameOf) {
    switch (slot.kind) {
    case SlotKind::Macro:
        return UiLanguage::Tr("macro %1, %2 steps, repeated %3×")
            .arg(Quoted(slot.name))
            .arg(slot.events.size())
            .arg(slot.repeat);
    // The chord's stored name goes through the translator before it is quoted, so the shortcut is
    // named in the current language.
    case SlotKind::Chord: return UiLanguage::Tr("shortcut %1").arg(Quoted(UiLanguage::Tr(slot.name.c_str()).toStdString()));
    case SlotKind::Key:
        // A remap to code 0 means the key does nothing.
        if (slot.target == 0) return UiLanguage::Tr("disabled");
        return QStringLiteral("→ ") + nameOf(slot.target);
    case SlotKind::Media:
        // With no stored name, the media key falls back to its numeric target.
        return QStringLiteral("→ ") + (slot.name.empty() ? UiLanguage::Tr("media key %1").arg(slot.target)
                                                         : UiLanguage::Tr(slot.name.c_str()));
    case SlotKind::Unknown: break;
    }
    // A write kbdconf did not see confirmed: the slot holds the old content or the new one.
    if (slot.writing) return UiLanguage::Tr("details unknown (a write was cut short)");
    return UiLanguage::Tr("assigned elsewhere");
}

QString KeyDetailsText::Words(const QString& keyName, const RecordedSlot& slot, const KeyName& nameOf) {
    // For example, "CapsLock" with a remap phrase "→ Ctrl Left" gives "CapsLock → Ctrl Left",
    // while a macro phrase gets " — " in between.
    const QString what = What(slot, nameOf);
    // An arrow reads on from the key's name; everything else follows a dash.
    return what.startsWith(QStringLiteral("→")) ? keyName + u' ' + what : keyName + QStringLiteral(" — ") + what;
}
