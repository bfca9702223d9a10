/*
 * Turns a recorded slot into what the picture shows for one key: the tooltip and accessible words
 * (Words, built on What), the short cap text and the badge mark. Macro slots are compared with the
 * library through MatchMacroCopy, so an older, renamed or removed group changes the words, the cap
 * and the mark. A copy that fails IsIntactMacroCopy gets only a generic text. Slot names of chords
 * and media keys go through UiLanguage::Tr themselves.
 */
#include "picture/KeyDetailsText.h"

#include "assign/KeyPressText.h"
#include "macro/MacroLimits.h"
#include "record/MacroCopy.h"
#include "toolkit/UiLanguage.h"

namespace {

// Wraps a name in quotes through a translatable pattern, so a language can use its own quote
// marks.
QString Quoted(const std::string& name) {
    return UiLanguage::Tr("“%1”").arg(QString::fromStdString(name));
}

// The key-press count comes from the number of recorded events through KeysOfEvents, and
// KeyPressText words it.
QString PressesOf(const RecordedSlot& slot) {
    return KeyPressText(KeysOfEvents(static_cast<int>(slot.events.size())));
}

QString MacroWords(const RecordedSlot& slot, const MacroLibrary* library) {
    const MacroCopyMatch match = library ? MatchMacroCopy(slot, *library) : MacroCopyMatch{};
    // Never a version of a group by guesswork: a damaged or cut copy says only what is sure.
    if (!IsIntactMacroCopy(slot)) return UiLanguage::Tr("macro, details unknown");
    const QString presses =
        UiLanguage::Tr("%1, repeated %2×").arg(PressesOf(slot)).arg(slot.repeat);
    // Current and Unknown fall through to the plain wording, the same one used when no library was
    // given.
    switch (match.state) {
        case MacroCopyState::Older:
            return UiLanguage::Tr("an older version of macro %1 (%2)")
                .arg(Quoted(slot.name), presses);
        case MacroCopyState::Renamed:
            return UiLanguage::Tr("macro %1, now named %2, %3")
                .arg(Quoted(slot.name), Quoted(library->Group(match.groupRow)->name), presses);
        case MacroCopyState::Gone:
            return UiLanguage::Tr("macro %1 (no longer in the library), %2")
                .arg(Quoted(slot.name), presses);
        case MacroCopyState::Current:
        case MacroCopyState::Unknown: break;
    }
    return UiLanguage::Tr("macro %1, %2").arg(Quoted(slot.name), presses);
}

// A key's name for a cap: the left one of a pair is the one meant by default ("Ctrl").
QString ShortKeyName(QString name) {
    // "Ctrl Left" becomes "Ctrl" (five characters chopped: the space and "Left"), and "Shift
    // Right" becomes "R Shift".
    if (name.endsWith(QLatin1String(" Left"))) return name.chopped(5);
    if (name.endsWith(QLatin1String(" Right"))) return QStringLiteral("R ") + name.chopped(6);
    return name;
}

// Symbols where every font has them, short words where none is clear.
QString MediaCapText(const RecordedSlot& slot) {
    switch (slot.target) {
        case 205: return QStringLiteral("▶❚❚");
        case 183: return QStringLiteral("■");
        case 182: return QStringLiteral("◀◀");
        case 181: return QStringLiteral("▶▶");
        case 233: return UiLanguage::Tr("Vol +");
        case 234: return UiLanguage::Tr("Vol −");
        case 226: return UiLanguage::Tr("Mute");
        default: break;
    }
    return slot.name.empty() ? UiLanguage::Tr("Media") : UiLanguage::Tr(slot.name.c_str());
}

// "Copy (Ctrl+C)" → "Copy": the keys in brackets are what the tooltip is for.
QString ChordCapText(const RecordedSlot& slot) {
    QString name = UiLanguage::Tr(slot.name.c_str());
    // Cuts at the first ASCII or full-width opening bracket past position 0, so "Copy (Ctrl+C)"
    // becomes "Copy " and then "Copy". A name that begins with a bracket is kept whole.
    for (const QChar open : {QChar(u'('), QChar(u'（')})
        if (const qsizetype at = name.indexOf(open); at > 0) name.truncate(at);
    return name.trimmed();
}

}  // namespace

QString KeyDetailsText::CapText(const RecordedSlot& slot, const KeyName& nameOf,
                                const MacroLibrary* library) {
    switch (slot.kind) {
        case SlotKind::Macro: {
            // A damaged macro copy shows only "Macro" on its cap. A renamed group shows the
            // library's current name rather than the name written with the key.
            if (!IsIntactMacroCopy(slot)) return UiLanguage::Tr("Macro");
            const MacroCopyMatch match =
                library ? MatchMacroCopy(slot, *library) : MacroCopyMatch{};
            if (match.state == MacroCopyState::Renamed)
                return QString::fromStdString(library->Group(match.groupRow)->name);
            return slot.name.empty() ? UiLanguage::Tr("Macro") : QString::fromStdString(slot.name);
        }
        case SlotKind::Chord: return ChordCapText(slot);
        case SlotKind::Key:
            // Target 0 is a disabled key, the same case that What words as "disabled".
            return slot.target == 0 ? UiLanguage::Tr("Off") : ShortKeyName(nameOf(slot.target));
        case SlotKind::Media: return MediaCapText(slot);
        case SlotKind::Unknown: break;
    }
    return {};
}

KeyMark KeyDetailsText::MarkFor(SlotKind kind) {
    switch (kind) {
        case SlotKind::Macro: return KeyMark::Macro;
        case SlotKind::Chord: return KeyMark::Chord;
        case SlotKind::Key: return KeyMark::Remap;
        case SlotKind::Media: return KeyMark::Media;
        case SlotKind::Unknown: break;
    }
    return KeyMark::Unknown;
}

// Older outranks the kind's own mark, so the badge turns amber. Without a library the plain Macro
// mark is used.
KeyMark KeyDetailsText::MarkFor(const RecordedSlot& slot, const MacroLibrary* library) {
    if (slot.kind == SlotKind::Macro && library &&
        MatchMacroCopy(slot, *library).state == MacroCopyState::Older)
        return KeyMark::MacroOlder;
    return MarkFor(slot.kind);
}

QString KeyDetailsText::What(const RecordedSlot& slot, const KeyName& nameOf,
                             const MacroLibrary* library) {
    switch (slot.kind) {
        case SlotKind::Macro: return MacroWords(slot, library);
        case SlotKind::Chord:
            return UiLanguage::Tr("shortcut %1")
                .arg(Quoted(UiLanguage::Tr(slot.name.c_str()).toStdString()));
        case SlotKind::Key:
            if (slot.target == 0) return UiLanguage::Tr("disabled");
            return QStringLiteral("→ ") + nameOf(slot.target);
        case SlotKind::Media:
            return QStringLiteral("→ ") + (slot.name.empty()
                                               ? UiLanguage::Tr("media key %1").arg(slot.target)
                                               : UiLanguage::Tr(slot.name.c_str()));
        case SlotKind::Unknown: break;
    }
    // A write kbdconf did not see confirmed: the slot holds the old content or the new one.
    if (slot.writing) return UiLanguage::Tr("details unknown (a write was cut short)");
    return UiLanguage::Tr("assigned elsewhere");
}

QString KeyDetailsText::Words(const QString& keyName, const RecordedSlot& slot,
                              const KeyName& nameOf, const MacroLibrary* library) {
    // The older-version case builds the whole sentence itself, so it names the key directly
    // instead of following a dash.
    if (slot.kind == SlotKind::Macro && library &&
        MatchMacroCopy(slot, *library).state == MacroCopyState::Older)
        return UiLanguage::Tr("%1 holds an older version of %2 (%3, repeated %4×)")
            .arg(keyName, Quoted(slot.name), PressesOf(slot))
            .arg(slot.repeat);
    // Only remaps and media keys begin with an arrow ("F1 → Volume up"). Every other result,
    // "disabled" included, gets " — " after the key's name.
    const QString what = What(slot, nameOf, library);
    // An arrow reads on from the key's name; everything else follows a dash.
    return what.startsWith(QStringLiteral("→")) ? keyName + u' ' + what
                                                : keyName + QStringLiteral(" — ") + what;
}
