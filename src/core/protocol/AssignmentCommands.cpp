/*
 * Writes and clears key assignments through the keyboard's per-key slot tables. Macro slots
 * receive the whole assignment image in chunks, and remap slots a single feature report. A key
 * reuses the slot it already owns, or else takes the first free one (code 0). The tables must be
 * known first, so a read-back is tried before any write, and each applied key is followed by a
 * read-back so the next key sees current tables. A key that finds no slot stops the rest, and a
 * key whose calls throw is skipped.
 */
#include "protocol/AssignmentCommands.h"

#include <algorithm>

#include "protocol/ProfileCommands.h"
#include "protocol/ReportExchange.h"

namespace {

// Paced pauses after a macro write, a remap write and a remap clear, before the next exchange.
constexpr uint32_t kAfterMacroWriteMs = 20;
constexpr uint32_t kAfterRemapWriteMs = 20;
constexpr uint32_t kAfterRemapClearMs = 10;
// Sent twice in every remap report: after the key and after the target.
constexpr uint8_t kRemapFlag = 0x01;

// 0-based index of the first slot holding keyCode. With keyCode 0 this is the first free slot.
std::optional<int> FindOwnedSlot(std::span<const uint8_t, kSlotCount> table, uint8_t keyCode) {
    const auto it = std::find(table.begin(), table.end(), keyCode);
    if (it == table.end()) return std::nullopt;
    return static_cast<int>(it - table.begin());
}

// The profile byte is 1-based, and an out-of-range index falls back to profile 1. For example,
// index 2 gives 3 and index -1 gives 1.
uint8_t MacroProfileByte(const KeyboardState& state) {
    const int32_t index = state.profileIndex_;
    return static_cast<uint8_t>(index >= 0 && index < kProfileCount ? index + 1 : 1);
}

// Bytes after the command are profile (1-based), slot (1-based), key, flag, target, flag. ClearOne
// sends key and target 0.
FeatureReport RemapReport(int profile, int slot, uint8_t key, uint8_t target) {
    return MakeFeatureReport(FeatureCommand::kWriteRemapSlot,
                             {static_cast<uint8_t>(profile + 1), static_cast<uint8_t>(slot + 1),
                              key, kRemapFlag, target, kRemapFlag});
}

enum class KeyOutcome { Next, Stop };

// Unknown tables would make "the first free slot" a guess: read back, and say so if that fails too.
// With no keyboard open nothing could answer, and nothing will be sent either: no warning then.
bool EnsureSlotTablesKnown(ProtocolContext& ctx) {
    if (ctx.state.slotTablesKnown_ || !ctx.device.IsOpen()) return true;
    ReadBack(ctx);
    if (ctx.state.slotTablesKnown_) return true;
    ctx.prompt.ShowMessage(kSlotsUnknownMessage, kWarningCaption);
    return false;
}

KeyOutcome ApplyOne(ProtocolContext& ctx, KeyAssignment& image, uint8_t key) {
    const std::optional<int> macroSlot = FindSlotFor(ctx.state.macroKeyCodes_, key);
    if (!macroSlot) {
        ctx.prompt.ShowMessage(kNoSlotMessage, kWarningCaption);
        return KeyOutcome::Stop;
    }
    // A nonzero byte 3 sends the image as a macro, stamped with profile, 1-based slot and key in
    // bytes 0-2. A zero byte 3 makes it a remap whose target is byte 2.
    if (image[3] != 0) {
        image[0] = MacroProfileByte(ctx.state);
        image[1] = static_cast<uint8_t>(*macroSlot + 1);
        image[2] = key;
        if (ctx.observer) ctx.observer->SlotWriteStarting(image[0] - 1, true, *macroSlot, key);
        SendBufferInChunks(ctx.device, ctx.pacer, image);
        ctx.pacer.Sleep(kAfterMacroWriteMs);
        // Refreshes the slot tables so the next key sees this slot as taken.
        ReadBack(ctx);
        return KeyOutcome::Next;
    }
    const std::optional<int> remapSlot = FindSlotFor(ctx.state.remapKeyCodes_, key);
    if (!remapSlot) {
        ctx.prompt.ShowMessage(kNoSlotMessage, kWarningCaption);
        return KeyOutcome::Stop;
    }
    const int profile = ctx.profileCombo.CurrentSelection();
    // With no profile selected this key is skipped, but the remaining keys still go on.
    if (profile < 0) return KeyOutcome::Next;
    if (ctx.observer) ctx.observer->SlotWriteStarting(profile, false, *remapSlot, key);
    ctx.device.SetFeature(RemapReport(profile, *remapSlot, key, image[2]));
    ctx.pacer.Sleep(kAfterRemapWriteMs);
    ReadBack(ctx);
    return KeyOutcome::Next;
}

void ClearOne(ProtocolContext& ctx, KeyAssignment& image, uint8_t key) {
    // Only a slot the key already owns is cleared; a key owning none sends nothing.
    if (const std::optional<int> slot = FindOwnedSlot(ctx.state.macroKeyCodes_, key)) {
        image[0] = MacroProfileByte(ctx.state);
        image[1] = static_cast<uint8_t>(*slot + 1);
        // The image was emptied by ClearAssignment, so only profile and slot are set here. The
        // single read-back after all keys replaces a per-key one.
        SendBufferInChunks(ctx.device, ctx.pacer, image);
        return;
    }
    if (const std::optional<int> slot = FindOwnedSlot(ctx.state.remapKeyCodes_, key)) {
        const int profile = ctx.profileCombo.CurrentSelection();
        if (profile < 0) return;
        ctx.device.SetFeature(RemapReport(profile, *slot, 0, 0));
        ctx.pacer.Sleep(kAfterRemapClearMs);
    }
}

}  // namespace

// The key's own slot comes first, so reassigning keeps it in place; otherwise the first free one
// is used. For example, with table {5,0,9,...}, key 9 gives slot 2 and key 7 gives slot 1.
std::optional<int> FindSlotFor(std::span<const uint8_t, kSlotCount> table, uint8_t keyCode) {
    if (std::optional<int> owned = FindOwnedSlot(table, keyCode)) return owned;
    return FindOwnedSlot(table, 0);
}

void NormaliseProfileForClick(KeyboardState& state) {
    if (state.profileIndex_ < 0 || state.profileIndex_ >= kProfileCount) state.profileIndex_ = 0;
}

void ApplyAssignment(ProtocolContext& ctx, KeyAssignment& image, std::span<const uint8_t> keys) {
    // Nothing is sent for an empty key list, nor while the slot tables remain unknown.
    if (keys.empty() || !EnsureSlotTablesKnown(ctx)) return;
    for (uint8_t key : keys) {
        try {
            if (ApplyOne(ctx, image, key) == KeyOutcome::Stop) return;
        } catch (...) {
            // One key's failure (a widget call that threw) must not cost the others their write.
        }
    }
}

void ClearAssignment(ProtocolContext& ctx, KeyAssignment& image, std::span<const uint8_t> keys) {
    // Emptied before the tables check, so the image ends up empty even when nothing is sent.
    image.Clear();
    if (!EnsureSlotTablesKnown(ctx)) return;
    for (uint8_t key : keys) {
        try {
            ClearOne(ctx, image, key);
        } catch (...) {
            // As in ApplyAssignment: go on with the next key.
        }
    }
    // One read-back after all clears brings the tables up to date.
    ReadBack(ctx);
}
