/*
 * Translates between a filled assignment image and the record's view of that slot.
 * ContentOfAssignment reads the kind from image bytes 3 and 2, and takes the name and data from
 * the dialog's confirmed choice. ImageOfContent rebuilds an image from a recorded slot through the
 * same fill functions the dialog uses, so a restore writes what was recorded.
 */
#include "record/AssignmentContent.h"

#include <algorithm>

#include "macro/AssignmentDialogState.h"
#include "protocol/KeyAssignmentCodec.h"

RecordedSlot ContentOfAssignment(const KeyAssignment& image, const ConfirmedChoice& choice) {
    RecordedSlot slot;
    // A nonzero byte 3 is the repeat count. Without a chosen entry or group, the slot keeps its
    // kind but gets no name or data.
    if (image[3] != 0) {
        if (choice.page == AssignmentPageFunction) {
            slot.kind = SlotKind::Chord;
            if (choice.entry) {
                slot.name = choice.entry->name;
                // Only the codes that fit the image were sent.
                const size_t n = std::min(choice.entry->codes.size(), KeyAssignment::kMaxSteps / 2);
                slot.codes.assign(choice.entry->codes.begin(),
                                  choice.entry->codes.begin() + static_cast<ptrdiff_t>(n));
            }
            return slot;
        }
        slot.kind = SlotKind::Macro;
        slot.repeat = image[3];
        if (choice.group) {
            slot.name = choice.group->name;
            // The events are cut to what fits the image, so the record matches what was written.
            const size_t n = std::min(choice.group->events.size(), KeyAssignment::kMaxSteps);
            slot.events.assign(choice.group->events.begin(),
                               choice.group->events.begin() + static_cast<ptrdiff_t>(n));
        }
        return slot;
    }
    slot.kind = choice.page == AssignmentPageMediaKey ? SlotKind::Media : SlotKind::Key;
    if (slot.kind == SlotKind::Media && choice.entry) slot.name = choice.entry->name;
    slot.target = image[2];
    return slot;
}

KeyAssignment ImageOfContent(const RecordedSlot& content) {
    KeyAssignment image;
    switch (content.kind) {
        case SlotKind::Macro: {
            std::vector<MacroStepText> steps;
            steps.reserve(content.events.size());
            // Recorded events carry the same three fields the fill takes for each step.
            for (const MacroEvent& e : content.events) steps.push_back({e.code, e.state, e.delay});
            FillMacroPage(image, content.owner, content.repeat,
                          std::span<const MacroStepText>(steps));
            break;
        }
        case SlotKind::Chord: {
            const KeyListEntry entry{content.name, content.codes};
            FillFunctionKeyPage(image, content.owner, &entry);
            break;
        }
        case SlotKind::Key:
        case SlotKind::Media: image[2] = content.target; break;
        case SlotKind::Unknown: break;
    }
    return image;
}
