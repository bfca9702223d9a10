#pragma once
#include <cstdint>

#include "base/KeyListEntry.h"
#include "macro/MacroGroup.h"
#include "protocol/KeyAssignment.h"
#include "record/RecordedSlot.h"

// What the assignment dialog confirmed, beside the image it filled.
struct ConfirmedChoice {
    int32_t page = 0;                     // AssignmentPage of the confirmed tab
    const MacroGroup* group = nullptr;    // macro tab: the selected group
    const KeyListEntry* entry = nullptr;  // media-key and function tabs: the chosen entry
};

// The content of the slot that `image` is written to, as the record keeps it. The image decides
// the kind, exactly as the write does: a repeat count (byte 3) makes it a macro-slot write (a chord
// from the function tab, else a macro), anything else a remap to the code in byte 2 (a media key
// from the media tab, else a single key; target 0 is a disabled key).
RecordedSlot ContentOfAssignment(const KeyAssignment& image, const ConfirmedChoice& choice);

// The other way, for a restore: the image that writes content again for its owner, filled as the
// dialog fills it. An Unknown slot gives an all-zero image.
KeyAssignment ImageOfContent(const RecordedSlot& content);
