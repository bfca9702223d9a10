/*
 * Decides how the assignment dialog opens for a key from its recorded slot, and what its OK does.
 * OpeningFor picks the tab from the slot's kind, then finds the recorded choice. A macro is
 * matched with MatchMacroCopy against the library, a chord or media key with EntryRow on the given
 * lists, and a single key by its target. RuleForConfirm and GroupOfSlot serve the dialog once it
 * is open.
 */
#include "record/DialogOpening.h"

#include <algorithm>

#include "macro/AssignmentDialogState.h"
#include "protocol/KeyAssignment.h"
#include "record/MacroCopy.h"

namespace {

// The row whose entry has the name and the codes, else the first with the codes; -1 for none.
int EntryRow(const std::vector<KeyListEntry>& list, const std::string& name, auto sameCodes) {
    // Among the rows with the right codes, one with the name wins at once; otherwise the first
    // code match is kept. Example: rows 2 and 5 match by codes and only row 5 has the name, giving
    // 5; if neither has it, the result is 2.
    int byCodes = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!sameCodes(list[i])) continue;
        if (list[i].name == name) return static_cast<int>(i);
        if (byCodes < 0) byCodes = static_cast<int>(i);
    }
    return byCodes;
}

}  // namespace

DialogOpening OpeningFor(const RecordedSlot* slot, const MacroLibrary& library,
                         const std::vector<KeyListEntry>& mediaKeys,
                         const std::vector<KeyListEntry>& functionKeys) {
    DialogOpening o;
    o.page = AssignmentPageMacro;
    // No record, or a slot the program did not write, opens the macro tab with nothing chosen and
    // fromRecord false.
    if (!slot || slot->kind == SlotKind::Unknown) return o;
    o.fromRecord = true;
    switch (slot->kind) {
        case SlotKind::Macro: {
            const MacroCopyMatch match = MatchMacroCopy(*slot, library);
            o.macroCopy = match.state;
            o.groupRow = match.groupRow;
            o.offerAddGroup = match.state == MacroCopyState::Gone;
            break;
        }
        case SlotKind::Chord:
            o.page = AssignmentPageFunction;
            o.functionRow = EntryRow(functionKeys, slot->name, [&](const KeyListEntry& e) {
                // Only the codes that fit the image were written and recorded.
                const auto end =
                    e.codes.begin() +
                    static_cast<ptrdiff_t>(std::min(e.codes.size(), KeyAssignment::kMaxSteps / 2));
                // An entry without codes never matches, even against a recorded chord that has
                // none.
                return !e.codes.empty() &&
                       std::equal(e.codes.begin(), end, slot->codes.begin(), slot->codes.end());
            });
            break;
        case SlotKind::Media:
            o.page = AssignmentPageMediaKey;
            o.mediaRow = EntryRow(mediaKeys, slot->name, [&](const KeyListEntry& e) {
                // Only the low byte of the entry's first code is compared, as a media remap stores
                // a single byte as its target.
                return !e.codes.empty() &&
                       static_cast<uint8_t>(e.codes.front() & 0xFF) == slot->target;
            });
            break;
        case SlotKind::Key:
            o.page = AssignmentPageSingleKey;
            o.singleKey = slot->target;
            break;
        case SlotKind::Unknown: break;
    }
    return o;
}

ConfirmRule RuleForConfirm(int32_t page, int selectedGroupRow, int capturedUsage) {
    if (page == AssignmentPageMacro && selectedGroupRow < 0) return ConfirmRule::ChooseGroup;
    // Any usage outside 1-255, such as 0 or 256, counts as no key captured.
    if (page == AssignmentPageSingleKey && (capturedUsage <= 0 || capturedUsage > 255))
        return ConfirmRule::AskDisable;
    return ConfirmRule::Write;
}

MacroGroup GroupOfSlot(const RecordedSlot& slot) {
    MacroGroup group;
    group.name = slot.name.empty() ? "Macro" : slot.name;
    group.events = slot.events;
    return group;
}
