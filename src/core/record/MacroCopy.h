#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "macro/MacroLibrary.h"
#include "record/KeyboardRecord.h"
#include "record/RecordedSlot.h"

// A key's copy of a macro, as the record keeps it, set against the library it was written from.
// The keyboard cannot show what a slot holds, so this is all the program can say of it: the copy
// and the group are tied by the group's name and compared by the events the keyboard plays.
enum class MacroCopyState {
    Unknown,  // not a macro copy the record knows whole (being written, damaged, not a macro)
    Current,  // the group of its name holds the same events
    Renamed,  // no group has its name, but one holds the same events (renamed since)
    Older,    // the group of its name holds other events now (edited since)
    Gone,     // no group has its name or its events
};

struct MacroCopyMatch {
    MacroCopyState state = MacroCopyState::Unknown;
    int groupRow = -1;  // Current, Renamed, Older: the group; -1 otherwise
};

// Whether the record holds the slot's macro whole: a known macro, not being written, with at least
// one event and no more than a key holds, each with a key code 1-255. A damaged or cut record is
// never matched to a group by guesswork.
bool IsIntactMacroCopy(const RecordedSlot& slot);

// The events as the keyboard gets them (code, press or release, delay; names are only shown), of
// a copy and of a group: a group longer than a key holds is compared by what was written of it.
bool SameMacroSteps(const std::vector<MacroEvent>& copy, const std::vector<MacroEvent>& group);

// The copy in slot against library. Where an old library has several groups of the name, the one
// holding the copy's events wins, else the first.
MacroCopyMatch MatchMacroCopy(const RecordedSlot& slot, const MacroLibrary& library);

// A key holding a macro copy: in profile (0-2), the key's code and its name as the picture shows it.
struct MacroHolder {
    int profile = 0;
    uint8_t key = 0;
    std::string keyName;
    RecordedSlot copy;
};

// Every key whose last-written slot in the record is an intact macro copy, by profile, then slot.
std::vector<MacroHolder> MacroHoldersOf(const KeyboardRecord& record);

// Of holders, those whose copy belongs to the group at row (matched as above).
std::vector<MacroHolder> HoldersOfGroup(const std::vector<MacroHolder>& holders,
                                        const MacroLibrary& library, int row);

// A group's new version, to be written to keys holding an older one.
struct MacroRewrite {
    MacroGroup group;
    std::vector<MacroHolder> holders;
};

// What to write so that each holder holds its group's events, keeping its own repeat count: a
// setup naming only those slots, with no lighting, ending in activeProfile.
KeyboardRecord RewriteSetup(const KeyboardId& id, const std::vector<MacroRewrite>& rewrites,
                            int activeProfile);
