/*
 * Selects a profile on the keyboard and reads back which keys own the active profile's macro and
 * remap slots, filling the state's tables and the picture's marks. Each transfer adds to one
 * answered flag, which decides slotTablesKnown_ and what the observer hears.
 */
#include "protocol/ProfileCommands.h"

#include <algorithm>

#include "protocol/ReportExchange.h"

namespace {

constexpr uint32_t kSelectProfilePauseMs = 50;
constexpr uint32_t kBeforeReadBackMs = 50;
constexpr uint32_t kReadBackStepMs = 10;

// Two data reports of the answer, 14 bytes; false when a get failed as a transfer.
bool ReadHalfAnswer(ProtocolContext& ctx, uint8_t (&half)[14]) {
    std::fill(std::begin(half), std::end(half), 0);
    bool answered = true;
    for (int i = 0; i < 2; ++i) {
        ctx.pacer.Sleep(kReadBackStepMs);
        uint8_t data[7];
        // The get is evaluated first, so it still runs after an earlier failure.
        answered = GetReportData(ctx.device, data) && answered;
        std::copy_n(data, 7, half + 7 * i);
    }
    return answered;
}

void StoreOwners(ProtocolContext& ctx, std::array<uint8_t, kSlotCount>& table,
                 const uint8_t* owners) {
    for (int i = 0; i < kSlotCount; ++i) {
        table[i] = owners[i];
        if (table[i] != 0) ctx.picture.CheckKey(table[i]);
    }
}

}  // namespace

void SwitchProfile(ProtocolContext& ctx) {
    const int32_t index = ctx.state.profileIndex_;
    if (index < 0 || index >= kProfileCount) return;
    const bool sent = ctx.device.SetFeature(
        MakeFeatureReport(FeatureCommand::kSelectProfile, {static_cast<uint8_t>(index + 1)}));
    if (sent && ctx.observer) ctx.observer->ProfileSelected(index);
    ctx.pacer.Sleep(kSelectProfilePauseMs);
    // The read-back follows even when the select was not accepted.
    ReadBack(ctx);
}

void ReadBack(ProtocolContext& ctx) {
    ctx.pacer.Sleep(kBeforeReadBackMs);
    ctx.state.macroKeyCodes_.fill(0);
    ctx.state.remapKeyCodes_.fill(0);
    // The tables stay flagged unknown until every transfer has answered.
    ctx.state.slotTablesKnown_ = false;
    ctx.picture.UncheckAllKeys();
    bool answered = ctx.device.SetFeature(MakeFeatureReport(FeatureCommand::kReadKeySlots, {0x01}));
    ctx.pacer.Sleep(kReadBackStepMs);

    uint8_t half[14];
    answered = ReadHalfAnswer(ctx, half) && answered;
    // half[0] is answer byte 0 and half[13] is byte 13; both are skipped.
    StoreOwners(ctx, ctx.state.macroKeyCodes_, half + 1);  // answer bytes 1-12
    answered = ReadHalfAnswer(ctx, half) && answered;
    // The second half starts at answer byte 14.
    StoreOwners(ctx, ctx.state.remapKeyCodes_, half);  // answer bytes 14-25
    ctx.state.slotTablesKnown_ = answered;
    if (ctx.observer) ctx.observer->ReadBackDone(answered);
}

void OnProfileSelectionChanged(ProtocolContext& ctx) {
    ctx.state.profileIndex_ = ctx.profileCombo.CurrentSelection();
    // A selection of -1 is stored, but it selects nothing and reads nothing back.
    SwitchProfile(ctx);
}
