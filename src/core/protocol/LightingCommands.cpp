/*
 * Moves values between the lighting controls and the state's per-mode records, and sends the
 * selected mode's record to the keyboard. Both change handlers first sync the view in the
 * direction the change calls for, then send.
 */
#include "protocol/LightingCommands.h"

#include <optional>

namespace {

constexpr uint32_t kBeforeSetLightingMs = 50;

std::optional<int> SelectedMode(ProtocolContext& ctx) {
    const int mode = ctx.ledModeCombo.CurrentSelection();
    // A selection of -1, meaning none, also falls out here.
    if (mode < 0 || mode >= kLedModeCount) return std::nullopt;
    return mode;
}

}  // namespace

void UpdateLightingView(ProtocolContext& ctx, int direction) {
    const std::optional<int> mode = SelectedMode(ctx);
    if (!mode) return;
    LightingRecord& record = ctx.state.lightingModes_[*mode];
    // The current values are the starting point, so any field the record does not set, such as the
    // colour group for code 0, keeps what the controls show.
    LightingControlValues values = ctx.lighting.Values();
    if (direction == kRecordToControls) {
        ctx.lighting.ShowPanels(PanelsForMode(*mode));
        ShowRecordInControls(*mode, record, values);
        ctx.lighting.SetValues(values);
    } else {
        StoreControlsInRecord(*mode, values, record);
    }
}

void SendLighting(ProtocolContext& ctx) {
    if (const std::optional<int> mode = SelectedMode(ctx)) SendLightingMode(ctx, *mode);
}

bool SendLightingMode(ProtocolContext& ctx, int mode) {
    if (mode < 0 || mode >= kLedModeCount) return false;
    const LightingRecord& r = ctx.state.lightingModes_[static_cast<size_t>(mode)];
    ctx.pacer.Sleep(kBeforeSetLightingMs);
    const bool sent = ctx.device.SetFeature(MakeFeatureReport(
        FeatureCommand::kSetLighting, {static_cast<uint8_t>(mode), r[0], r[1], r[2], r[3], r[4]}));
    if (sent && ctx.observer) ctx.observer->LightingSent(mode);
    return sent;
}

void OnLedModeChanged(ProtocolContext& ctx) {
    UpdateLightingView(ctx, kRecordToControls);
    SendLighting(ctx);
}

void OnLightingControlChanged(ProtocolContext& ctx) {
    UpdateLightingView(ctx, kControlsToRecord);
    SendLighting(ctx);
}
