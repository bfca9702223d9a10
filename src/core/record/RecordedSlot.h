#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "macro/MacroEvent.h"

// What a slot was written with. Macro and Chord live in macro slots, Key and Media in remap
// slots. Unknown: the keyboard says the key owns the slot, but kbdconf did not write it (another
// program or computer did, or the record was lost).
enum class SlotKind { Unknown, Macro, Chord, Key, Media };

// One slot of one profile as kbdconf wrote it.
struct RecordedSlot {
    uint8_t owner = 0;  // key code owning the slot, 1-255
    SlotKind kind = SlotKind::Unknown;
    // Macro: the group's name when it was written. Chord and Media: the name of the entry chosen.
    std::string name;
    // Macro: the repeat count sent (1-255) and the events sent, as the library held them.
    int32_t repeat = 0;
    std::vector<MacroEvent> events;
    // Chord: the codes of the entry, pressed in this order.
    std::vector<int32_t> codes;
    // Key and Media: the code the key now sends.
    uint8_t target = 0;
    // Order of writing within the keyboard's record: where a key owns a macro and a remap slot,
    // the later one is what the user last chose. 0 for Unknown.
    uint32_t seq = 0;
    // Unknown only: kbdconf was about to write this slot for owner and did not see the keyboard
    // confirm it (the program ended in between). The slot may hold the old content or the new, so
    // nothing is claimed until a write of it is confirmed.
    bool writing = false;

    bool operator==(const RecordedSlot&) const = default;
    bool IsMacroTable() const { return kind == SlotKind::Macro || kind == SlotKind::Chord; }
};

// "macro", "chord", "key", "media", "unknown": the names the record file uses.
const char* SlotKindName(SlotKind kind);
// The kind of a name above; Unknown for "unknown", false for any other text.
bool SlotKindFromName(const char* name, SlotKind& kind);
