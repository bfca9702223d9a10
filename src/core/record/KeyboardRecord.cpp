/*
 * Keeps the record's slot tables in line with what the keyboard reads back, and stores what the
 * program itself wrote. Reconcile runs FollowOwners over both tables of one profile. MarkWriting
 * puts a placeholder in a slot before a write. RecordWritten replaces it with content and a fresh
 * seq once a read-back shows the key owning a slot, and SlotOfKey chooses among a key's slots.
 */
#include "record/KeyboardRecord.h"

namespace {

bool ValidProfile(int profile) { return profile >= 0 && profile < kProfileCount; }

bool FollowOwners(std::array<std::optional<RecordedSlot>, kSlotCount>& slots,
                  std::span<const uint8_t, kSlotCount> owners) {
    bool changed = false;
    for (int i = 0; i < kSlotCount; ++i) {
        std::optional<RecordedSlot>& slot = slots[i];
        const uint8_t owner = owners[i];
        // Owner 0 is a free slot; it counts as a change only if the record had something there.
        if (owner == 0) {
            changed |= slot.has_value();
            slot.reset();
        } else if (!slot || slot->owner != owner) {
            slot = RecordedSlot{};
            slot->owner = owner;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

const char* SlotKindName(SlotKind kind) {
    switch (kind) {
        case SlotKind::Macro: return "macro";
        case SlotKind::Chord: return "chord";
        case SlotKind::Key: return "key";
        case SlotKind::Media: return "media";
        case SlotKind::Unknown: break;
    }
    return "unknown";
}

bool SlotKindFromName(const char* name, SlotKind& kind) {
    for (SlotKind k :
         {SlotKind::Unknown, SlotKind::Macro, SlotKind::Chord, SlotKind::Key, SlotKind::Media}) {
        // Matching is exact and case-sensitive. An unrecognised name returns false and leaves kind
        // as it was.
        if (std::string_view(name) == SlotKindName(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool KeyboardRecord::Profile::Empty() const {
    for (int i = 0; i < kSlotCount; ++i)
        if (macros[i] || remaps[i]) return false;
    return true;
}

bool KeyboardRecord::Reconcile(int profile, std::span<const uint8_t, kSlotCount> macroOwners,
                               std::span<const uint8_t, kSlotCount> remapOwners) {
    if (!ValidProfile(profile)) return false;
    Profile& p = profiles[static_cast<size_t>(profile)];
    // Both tables are followed before the results are combined, so the remap table is updated even
    // when the macro table changed.
    const bool macrosChanged = FollowOwners(p.macros, macroOwners);
    const bool remapsChanged = FollowOwners(p.remaps, remapOwners);
    return macrosChanged || remapsChanged;
}

bool KeyboardRecord::Reconcile(const KeyboardState& state) {
    return Reconcile(state.profileIndex_, state.macroKeyCodes_, state.remapKeyCodes_);
}

bool KeyboardRecord::RecordWritten(const KeyboardState& state, uint8_t key, RecordedSlot content) {
    const auto& owners = content.IsMacroTable() ? state.macroKeyCodes_ : state.remapKeyCodes_;
    return RecordWritten(state.profileIndex_, owners, key, std::move(content));
}

bool KeyboardRecord::RecordWritten(int profile, std::span<const uint8_t, kSlotCount> ownersOfKind,
                                   uint8_t key, RecordedSlot content) {
    if (!ValidProfile(profile) || key == 0 || content.kind == SlotKind::Unknown) return false;
    for (int i = 0; i < kSlotCount; ++i) {
        // The first slot of the table that the key owns takes the content. If the key owns none,
        // nothing is stored.
        if (ownersOfKind[i] != key) continue;
        Profile& p = profiles[static_cast<size_t>(profile)];
        auto& slots = content.IsMacroTable() ? p.macros : p.remaps;
        content.owner = key;
        // Each stored write gets a higher seq than the one before, and SlotOfKey ranks by that
        // seq.
        content.seq = nextSeq++;
        slots[i] = std::move(content);
        return true;
    }
    return false;
}

bool KeyboardRecord::MarkWriting(int profile, bool macroTable, int slot, uint8_t key) {
    if (!ValidProfile(profile) || slot < 0 || slot >= kSlotCount || key == 0) return false;
    Profile& p = profiles[static_cast<size_t>(profile)];
    std::optional<RecordedSlot>& s = (macroTable ? p.macros : p.remaps)[static_cast<size_t>(slot)];
    s = RecordedSlot{};
    s->owner = key;
    s->writing = true;
    return true;
}

void KeyboardRecord::RecordLighting(int mode,
                                    const std::array<LightingRecord, kLedModeCount>& records) {
    if (mode < 0 || mode >= kLedModeCount) return;
    ledMode = mode;
    lighting = records;
}

void KeyboardRecord::RecordActiveProfile(int profile) {
    if (ValidProfile(profile)) activeProfile = profile;
}

void KeyboardRecord::RecordFactoryReset() {
    profiles = {};
    activeProfile = 0;
    ledMode = 0;
    lighting = InitialLightingModes();
}

const RecordedSlot* KeyboardRecord::SlotOfKey(int profile, uint8_t key) const {
    if (!ValidProfile(profile) || key == 0) return nullptr;
    const Profile& p = profiles[static_cast<size_t>(profile)];
    const RecordedSlot* best = nullptr;
    for (const auto* table : {&p.macros, &p.remaps}) {
        for (const std::optional<RecordedSlot>& slot : *table) {
            if (!slot || slot->owner != key) continue;
            // A slot being written answers at once, whatever else the key owns.
            if (slot->writing) return &*slot;
            // Known slots beat Unknown ones, and among known slots the highest seq wins. Between
            // Unknown slots, the first one found stays, with macros searched before remaps.
            // Example: a macro with seq 3 and a remap with seq 7 give the remap.
            if (!best || (best->kind == SlotKind::Unknown && slot->kind != SlotKind::Unknown) ||
                (slot->kind != SlotKind::Unknown && slot->seq > best->seq))
                best = &*slot;
        }
    }
    return best;
}

size_t KeyboardRecord::KnownSlotCount() const {
    size_t count = 0;
    for (const Profile& p : profiles)
        for (const auto* table : {&p.macros, &p.remaps})
            for (const std::optional<RecordedSlot>& slot : *table)
                count += slot && slot->kind != SlotKind::Unknown;
    return count;
}
