/*
 * Restores factory settings after an OK: FactoryReset with its magic byte, then the program's
 * profile index and lighting records go back to their start values, the controls and selectors are
 * refreshed, and a settle pause and a read-back follow.
 */
#include "protocol/FactoryReset.h"

#include "protocol/AssignmentCommands.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"

namespace {
constexpr uint32_t kBeforeResetMs = 50;
constexpr uint32_t kResetSettleMs = 800;
}  // namespace

void RestoreFactorySettings(ProtocolContext& ctx) {
    if (!ctx.prompt.AskOkCancel(kFactoryResetQuestion, kWarningCaption)) return;
    ctx.pacer.Sleep(kBeforeResetMs);
    const bool sent = ctx.device.SetFeature(
        MakeFeatureReport(FeatureCommand::kFactoryReset, {FeatureCommand::kFactoryResetMagic}));
    if (sent && ctx.observer) ctx.observer->FactoryResetSent();
    // The local reset happens even when the send failed.
    ctx.state.profileIndex_ = 0;
    ctx.state.lightingModes_ = InitialLightingModes();
    ctx.ledModeCombo.SelectWithNotification(0);
    UpdateLightingView(ctx, kRecordToControls);
    ctx.profileCombo.SelectWithNotification(ctx.state.profileIndex_);
    ctx.pacer.Sleep(kResetSettleMs);
    ReadBack(ctx);
}
