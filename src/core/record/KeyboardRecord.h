#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/FeatureReport.h"
#include "protocol/KeyboardState.h"
#include "protocol/LightingRecord.h"
#include "record/KeyboardId.h"
#include "record/RecordedSlot.h"

// kbdconf's own account of what one keyboard holds. The keyboard can say which keys own a slot,
// never what a slot holds, and it never reports its lighting or active profile; the record adds
// those details to what the keyboard reads back. The read-back always wins: Reconcile makes the
// record follow it, and nothing is sent to the keyboard on the record's strength alone (only a
// restore the user asks for writes a record back).
//
// Profiles, slots and LED modes count from 0 here, as everywhere in the program.
class KeyboardRecord {
public:
    struct Profile {
        std::array<std::optional<RecordedSlot>, kSlotCount> macros;
        std::array<std::optional<RecordedSlot>, kSlotCount> remaps;

        bool operator==(const Profile&) const = default;
        bool Empty() const;
    };

    KeyboardId id;
    std::array<Profile, kProfileCount> profiles;
    // The profile kbdconf last made active; -1 when none is recorded.
    int32_t activeProfile = -1;
    // The LED mode last chosen; -1 when none is recorded (the records are then the start values).
    int32_t ledMode = -1;
    std::array<LightingRecord, kLedModeCount> lighting = InitialLightingModes();
    // The seq the next written slot gets.
    uint32_t nextSeq = 1;

    bool operator==(const KeyboardRecord&) const = default;

    // Makes profile's slots follow a read-back of its owners: a slot whose owner still reads back
    // keeps its details, a free slot is dropped, an owner the record does not know (or a slot now
    // owned by another key) becomes Unknown. Returns whether the record changed. A profile outside
    // 0-2 changes nothing.
    bool Reconcile(int profile, std::span<const uint8_t, kSlotCount> macroOwners,
                   std::span<const uint8_t, kSlotCount> remapOwners);
    // The same from the window's slot tables after a read-back of state.profileIndex_.
    bool Reconcile(const KeyboardState& state);

    // After a write of key confirmed by a read-back (tables in state, profile state.profileIndex_):
    // stores content in the slot the key now owns in the table of content's kind. Returns false,
    // recording nothing, when the key owns no such slot (the write did not arrive) or content is
    // Unknown.
    bool RecordWritten(const KeyboardState& state, uint8_t key, RecordedSlot content);
    // The same for an explicit profile and its owner tables.
    bool RecordWritten(int profile, std::span<const uint8_t, kSlotCount> ownersOfKind, uint8_t key,
                       RecordedSlot content);

    // Before a write of key into slot of profile's macro or remap table: until a read-back confirms
    // the write (RecordWritten), the slot says "being written", so a record saved meanwhile never
    // claims the content the slot held before. Returns false for a slot or profile out of range.
    bool MarkWriting(int profile, bool macroTable, int slot, uint8_t key);

    // The LED mode chosen and all ten records, as last sent.
    void RecordLighting(int mode, const std::array<LightingRecord, kLedModeCount>& records);
    void RecordActiveProfile(int profile);
    // After a factory reset: every slot free, lighting and profile back to the keyboard's start.
    void RecordFactoryReset();

    // What key does in profile: a slot of it being written (its content is not known), else its
    // last-written known slot, else a slot it owns that kbdconf did not write (Unknown), else
    // nullptr.
    const RecordedSlot* SlotOfKey(int profile, uint8_t key) const;
    // The number of recorded (known) slots over all profiles.
    size_t KnownSlotCount() const;
};
