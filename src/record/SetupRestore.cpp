/*
 * Writes a recorded keyboard setup back to the keyboard in three stages: each profile's slots in
 * their original write order, then the lighting modes, then the recorded active profile. A
 * ReadBackWatch is hooked into the context's observer for the whole restore. After each profile
 * switch or slot write, it shows whether the read-back reached the keyboard, and if not, the
 * restore stops with keyboardGone. Progress is consulted before each profile, each slot and the
 * lighting step, and may cancel the restore. A slot with no room, or one not found after its
 * read-back, is listed as a failure and the restore goes on.
 */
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
    // The watch installs itself as the context's observer and puts the previous one back on
    // destruction, forwarding every event to it meanwhile. It must therefore live exactly as long
    // as the restore.
    explicit ReadBackWatch(ProtocolContext& ctx) : ctx_(ctx), inner_(ctx.observer) { ctx_.observer = this; }
    ~ReadBackWatch() override { ctx_.observer = inner_; }
    // Starts true, so a check made before any read-back does not report the keyboard gone.
    bool answered = true;
    // Counting read-backs lets MakeActive tell whether one happened during a call.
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
    // Selecting in the combo may already switch and read back through its handler. If so, and the
    // state landed on profile, no second switch is made. Otherwise the state is set and switched
    // directly. For example, when the combo already shows the profile, no notification fires and
    // SwitchProfile does the work.
    const int before = watch.readBacks;
    if (ctx.profileCombo.CurrentSelection() != profile) ctx.profileCombo.SelectWithNotification(profile);
    if (watch.readBacks != before && ctx.state.m_profileIndex == profile) return;  // the selector's handler did it
    ctx.state.m_profileIndex = profile;
    SwitchProfile(ctx);
}

bool Owns(const KeyboardState& state, const RecordedSlot& slot) {
    // A slot counts as written when its owner key appears in the matching table read back from the
    // keyboard.
    const auto& table = slot.IsMacroTable() ? state.m_macroKeyCodes : state.m_remapKeyCodes;
    return std::find(table.begin(), table.end(), slot.owner) != table.end();
}

}  // namespace

RestoreSummary RestoreSetup(ProtocolContext& ctx, const KeyboardRecord& setup, IRestoreProgress& progress,
                            const SlotRestored& restored) {
    RestoreSummary summary;
    // These pointers point into setup, which must stay unchanged while the restore runs.
    std::array<std::vector<const RecordedSlot*>, kProfileCount> slots;
    for (int p = 0; p < kProfileCount; ++p) {
        for (const auto* table : {&setup.profiles[p].macros, &setup.profiles[p].remaps}) {
            for (const std::optional<RecordedSlot>& slot : *table) {
                if (!slot) continue;
                // Slots of unknown kind are counted but not restored.
                if (slot->kind == SlotKind::Unknown) ++summary.unknownLeftOut;
                else slots[p].push_back(&*slot);
            }
        }
        // In the order they were first written, so that a key owning a macro and a remap slot
        // ends as the user last chose.
        std::sort(slots[p].begin(), slots[p].end(), [](auto* a, auto* b) { return a->seq < b->seq; });
        summary.slotCount += static_cast<int>(slots[p].size());
    }
    // A recorded ledMode outside 0..kLedModeCount-1 skips the lighting step. For example, 5 slots
    // with lighting give a total of 6.
    const bool withLighting = setup.ledMode >= 0 && setup.ledMode < kLedModeCount;
    const int total = summary.slotCount + (withLighting ? 1 : 0);
    int done = 0;
    ReadBackWatch watch(ctx);

    for (int p = 0; p < kProfileCount; ++p) {
        if (slots[p].empty()) continue;
        // Asked before the profile is made active, including for the first profile, when done is
        // 0.
        if (!progress.Continue(done, total)) {
            summary.cancelled = true;
            return summary;
        }
        MakeActive(ctx, watch, p);
        if (!watch.answered) {
            summary.keyboardGone = true;
            return summary;
        }
        for (const RecordedSlot* slot : slots[p]) {
            // Skipped only while done is 0, because the profile check just above has already asked
            // with that same count.
            if (done > 0 && !progress.Continue(done, total)) {
                summary.cancelled = true;
                return summary;
            }
            // Counted before the outcome is known, so failed slots also advance the progress.
            ++done;
            // The write itself would stop at a warning box; a restore reports it in its summary.
            const bool room = FindSlotFor(ctx.state.m_macroKeyCodes, slot->owner) &&
                              (slot->IsMacroTable() || FindSlotFor(ctx.state.m_remapKeyCodes, slot->owner));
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
                summary.failures.push_back({p, slot->owner, RestoreSummary::Failure::Why::NotReadBack});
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
        // The whole recorded lighting table replaces the state's before sending, so each mode sent
        // comes from the setup.
        ctx.state.m_lightingModes = setup.lighting;
        bool sent = true;
        // Combining with &= means one failed mode makes lightingWritten false, while the remaining
        // modes are still sent.
        for (int mode = 0; mode < kLedModeCount; ++mode)
            if (mode != setup.ledMode) sent &= SendLightingMode(ctx, mode);
        // The chosen mode last: the keyboard shows the mode it was sent last.
        sent &= SendLightingMode(ctx, setup.ledMode);
        summary.lightingWritten = sent;
        // Selecting through the combo lets its handler refresh the view. When the mode is already
        // selected, no notification would come, so the view is refreshed directly.
        if (ctx.ledModeCombo.CurrentSelection() != setup.ledMode) ctx.ledModeCombo.SelectWithNotification(setup.ledMode);
        else UpdateLightingView(ctx, kRecordToControls);
        ++done;
    }
    // Returns to the recorded active profile. A failed read-back here does not change the summary.
    if (setup.activeProfile >= 0 && setup.activeProfile < kProfileCount) MakeActive(ctx, watch, setup.activeProfile);
    // A final report, in which done equals total when nothing was cut short.
    progress.Continue(done, total);
    return summary;
}
