#pragma once
#include <cstdint>
#include <vector>

#include "base/KeyListEntry.h"
#include "macro/MacroLibrary.h"
#include "record/MacroCopy.h"
#include "record/RecordedSlot.h"

// How the assignment dialog opens for a key, from what the record knows of it, and what its OK
// may do. The dialog shows the key's own assignment — its tab, its group or entry, its single
// key — and never writes something the user did not choose.
struct DialogOpening {
    int32_t page = 0;      // AssignmentPage
    int groupRow = -1;     // macro tab: the group holding the recorded macro; -1 nothing chosen
    int mediaRow = -1;     // media tab: the recorded entry; -1 when it is not in the list
    int functionRow = -1;  // function tab: the recorded chord's entry
    // Single-key tab: the key's target, shown and taken as chosen (0: none).
    uint8_t singleKey = 0;
    // The recorded macro matches no group of the library: the dialog offers to add it.
    bool offerAddGroup = false;
    // A macro key: how its copy stands against the library. Older: the group at groupRow was
    // edited since, and the dialog offers to write the current version or keep the key as it is.
    MacroCopyState macroCopy = MacroCopyState::Unknown;
    bool fromRecord = false;  // false: the record does not know the key (macro tab, nothing chosen)
};

// slot: what the record knows of the key (nullptr: nothing; Unknown: assigned elsewhere).
DialogOpening OpeningFor(const RecordedSlot* slot, const MacroLibrary& library,
                         const std::vector<KeyListEntry>& mediaKeys,
                         const std::vector<KeyListEntry>& functionKeys);

// What OK does on a tab.
enum class ConfirmRule {
    Write,        // write what the tab shows
    ChooseGroup,  // macro tab without a group: say so, stay open
    AskDisable,   // single-key tab without a key captured: ask whether to disable the key
};
ConfirmRule RuleForConfirm(int32_t page, int selectedGroupRow, int capturedUsage);

// The group to add for an offerAddGroup opening.
MacroGroup GroupOfSlot(const RecordedSlot& slot);
