#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "protocol/ProtocolContext.h"
#include "record/KeyboardRecord.h"

// Told before each step of a restore; may stop it.
class IRestoreProgress {
public:
    virtual ~IRestoreProgress() = default;
    // done of total steps are behind; false stops the restore before the next one (Cancel).
    virtual bool Continue(int done, int total) = 0;
};

struct RestoreSummary {
    struct Failure {
        enum class Why { NoSpace, NotReadBack };
        int profile = 0;
        uint8_t key = 0;
        Why why = Why::NoSpace;
    };
    int slotCount = 0;  // slots the setup holds that can be written (not those assigned elsewhere)
    int written = 0;    // written and shown by the read-back (the slots already in place included)
    int alreadyInPlace = 0;  // of written: not sent, the keyboard held them already
    std::vector<Failure> failures;
    int unknownLeftOut = 0;  // slots the setup only knows as assigned elsewhere
    bool lightingWritten = false;
    bool lightingInPlace = false;  // not sent: the keyboard held the setup's lighting already
    bool cancelled = false;
    bool keyboardGone = false;  // stopped: the keyboard stopped answering
};

// Writes a saved setup onto the keyboard: each profile's slots (the profile made active first,
// each slot through ApplyAssignment and checked by its read-back), then the lighting records (the
// chosen mode last), then the setup's active profile. Slots the keyboard holds that the setup
// does not name stay as they are. A slot without free room is not written (no message box: the
// summary says so). Stops at Cancel and when a read-back does not reach the keyboard. restored (may
// be empty) hears of each slot written and confirmed, for the record.
//
// Only what changed is written. current is the keyboard's record as the restore starts (null: none
// known): a slot is not sent again when the profile's read-back shows its key owning the very slot
// the record says kbdconf wrote and confirmed with the same content; the lighting is not sent when
// the record says the same ten records were sent last with the same mode chosen and every slot
// was in place (a keyboard that lost slots may have lost its lighting too).
using SlotRestored = std::function<void(uint8_t key, const RecordedSlot& slot)>;
RestoreSummary RestoreSetup(ProtocolContext& ctx, const KeyboardRecord& setup,
                            IRestoreProgress& progress, const SlotRestored& restored,
                            const KeyboardRecord* current = nullptr);
