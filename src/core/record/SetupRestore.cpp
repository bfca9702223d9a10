#include "record/SetupRestore.h"

#include <algorithm>

#include "protocol/AssignmentCommands.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "record/AssignmentContent.h"

namespace {

// Passes every event on, and remembers whether the last read-back reached the keyboard.
class ReadBackWatch : public IKeyboardObserver {
public:
    explicit ReadBackWatch(ProtocolContext& ctx) : ctx_(ctx), inner_(ctx.observer) {
        ctx_.observer = this;
    }
    ~ReadBackWatch() override { ctx_.observer = inner_; }
    bool answered = true;
    int readBacks = 0;

    void ProfileSelected(int profile) override {
        if (inner_) inner_->ProfileSelected(profile);
    }
    void LightingSent(int mode) override {
        if (inner_) inner_->LightingSent(mode);
    }
    void FactoryResetSent() override {
        if (inner_) inner_->FactoryResetSent();
    }
    void SlotWriteStarting(int profile, bool macroTable, int slot, uint8_t key) override {
        if (inner_) inner_->SlotWriteStarting(profile, macroTable, slot, key);
    }
    void ReadBackDone(bool ok) override {
        answered = ok;
        ++readBacks;
        if (inner_) inner_->ReadBackDone(ok);
    }

private:
    ProtocolContext& ctx_;
    IKeyboardObserver* inner_;
};

// The selector, the state and the keyboard all on profile, with one read-back.
void MakeActive(ProtocolContext& ctx, ReadBackWatch& watch, int profile) {
    const int before = watch.readBacks;
    if (ctx.profileCombo.CurrentSelection() != profile)
        ctx.profileCombo.SelectWithNotification(profile);
    if (watch.readBacks != before && ctx.state.profileIndex_ == profile)
        return;  // the selector's handler did it
    ctx.state.profileIndex_ = profile;
    SwitchProfile(ctx);
}

// The same function, whenever and in whatever order it was written.
bool SameContent(const RecordedSlot& a, const RecordedSlot& b) {
    return a.owner == b.owner && a.kind == b.kind && a.name == b.name && a.repeat == b.repeat &&
           a.events == b.events && a.codes == b.codes && a.target == b.target;
}

// The keyboard holds slot already: the record says kbdconf wrote this content into a slot of the
// profile and saw it confirmed, and the read-back just made shows the key owning that slot still.
bool AlreadyInPlace(const KeyboardState& state, const KeyboardRecord* current, int profile,
                    const RecordedSlot& slot) {
    if (!current) return false;
    const KeyboardRecord::Profile& p = current->profiles[static_cast<size_t>(profile)];
    const auto& recorded = slot.IsMacroTable() ? p.macros : p.remaps;
    const auto& owners = slot.IsMacroTable() ? state.macroKeyCodes_ : state.remapKeyCodes_;
    for (size_t i = 0; i < recorded.size(); ++i) {
        const std::optional<RecordedSlot>& r = recorded[i];
        if (r && r->kind != SlotKind::Unknown && !r->writing && owners[i] == slot.owner &&
            SameContent(*r, slot))
            return true;
    }
    return false;
}

bool Owns(const KeyboardState& state, const RecordedSlot& slot) {
    const auto& table = slot.IsMacroTable() ? state.macroKeyCodes_ : state.remapKeyCodes_;
    return std::find(table.begin(), table.end(), slot.owner) != table.end();
}

}  // namespace

RestoreSummary RestoreSetup(ProtocolContext& ctx, const KeyboardRecord& setup,
                            IRestoreProgress& progress, const SlotRestored& restored,
                            const KeyboardRecord* current) {
    RestoreSummary summary;
    std::array<std::vector<const RecordedSlot*>, kProfileCount> slots;
    for (int p = 0; p < kProfileCount; ++p) {
        for (const auto* table : {&setup.profiles[p].macros, &setup.profiles[p].remaps}) {
            for (const std::optional<RecordedSlot>& slot : *table) {
                if (!slot) continue;
                if (slot->kind == SlotKind::Unknown)
                    ++summary.unknownLeftOut;
                else
                    slots[p].push_back(&*slot);
            }
        }
        // In the order they were first written, so that a key owning a macro and a remap slot
        // ends as the user last chose.
        std::sort(slots[p].begin(), slots[p].end(),
                  [](auto* a, auto* b) { return a->seq < b->seq; });
        summary.slotCount += static_cast<int>(slots[p].size());
    }
    const bool withLighting = setup.ledMode >= 0 && setup.ledMode < kLedModeCount;
    const int total = summary.slotCount + (withLighting ? 1 : 0);
    int done = 0;
    int active = -1;  // the profile this restore made active last
    ReadBackWatch watch(ctx);

    for (int p = 0; p < kProfileCount; ++p) {
        if (slots[p].empty()) continue;
        if (!progress.Continue(done, total)) {
            summary.cancelled = true;
            return summary;
        }
        MakeActive(ctx, watch, p);
        active = p;
        if (!watch.answered) {
            summary.keyboardGone = true;
            return summary;
        }
        for (const RecordedSlot* slot : slots[p]) {
            if (done > 0 && !progress.Continue(done, total)) {
                summary.cancelled = true;
                return summary;
            }
            ++done;
            if (ctx.state.slotTablesKnown_ && AlreadyInPlace(ctx.state, current, p, *slot)) {
                ++summary.written;
                ++summary.alreadyInPlace;
                continue;
            }
            // The write itself would stop at a warning box; a restore reports it in its summary.
            const bool room =
                FindSlotFor(ctx.state.macroKeyCodes_, slot->owner) &&
                (slot->IsMacroTable() || FindSlotFor(ctx.state.remapKeyCodes_, slot->owner));
            if (!room) {
                summary.failures.push_back({p, slot->owner, RestoreSummary::Failure::Why::NoSpace});
                continue;
            }
            KeyAssignment image = ImageOfContent(*slot);
            const uint8_t key = slot->owner;
            ApplyAssignment(ctx, image, std::span<const uint8_t>(&key, 1));
            if (!watch.answered) {
                summary.keyboardGone = true;
                return summary;
            }
            if (!Owns(ctx.state, *slot)) {
                summary.failures.push_back(
                    {p, slot->owner, RestoreSummary::Failure::Why::NotReadBack});
                continue;
            }
            ++summary.written;
            if (restored) restored(key, *slot);
        }
    }

    if (withLighting) {
        if (!progress.Continue(done, total)) {
            summary.cancelled = true;
            return summary;
        }
        ctx.state.lightingModes_ = setup.lighting;
        // The lighting cannot be read back: it is trusted to the record only where nothing the
        // read-backs showed contradicts the record (every slot was in place), and the selector
        // shows the mode already (selecting it would send the lighting anyway).
        const bool inPlace = current && current->ledMode == setup.ledMode &&
                             current->lighting == setup.lighting &&
                             summary.alreadyInPlace == summary.slotCount &&
                             ctx.ledModeCombo.CurrentSelection() == setup.ledMode;
        bool sent = true;
        if (inPlace) {
            summary.lightingInPlace = true;
        } else {
            for (int mode = 0; mode < kLedModeCount; ++mode)
                if (mode != setup.ledMode) sent &= SendLightingMode(ctx, mode);
            // The chosen mode last: the keyboard shows the mode it was sent last.
            sent &= SendLightingMode(ctx, setup.ledMode);
        }
        summary.lightingWritten = sent;
        if (ctx.ledModeCombo.CurrentSelection() != setup.ledMode)
            ctx.ledModeCombo.SelectWithNotification(setup.ledMode);
        else
            UpdateLightingView(ctx, kRecordToControls);
        ++done;
    }
    if (setup.activeProfile >= 0 && setup.activeProfile < kProfileCount &&
        setup.activeProfile != active)
        MakeActive(ctx, watch, setup.activeProfile);
    progress.Continue(done, total);
    return summary;
}
