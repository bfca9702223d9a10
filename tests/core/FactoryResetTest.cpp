/*
 * Runs RestoreFactorySettings against recording fakes and compares the exact transcript of
 * prompts, sleeps and feature reports. ResetRig wires the combo boxes' change handlers to the real
 * lighting and profile handlers, so selection changes made by the reset add their own traffic to
 * the transcript.
 */
#include <gtest/gtest.h>

#include "ProtocolFakes.h"
#include "protocol/FactoryReset.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"

using namespace protocol_fakes;

namespace {

struct ResetRig {
    Transcript log;
    RecordingBackend backend{log};
    Rig rig{backend};
    // Records 0 and 8, colorRow1 and both selections are seeded so the test can see the reset
    // replace them; clearing the log keeps setup traffic out of the expected transcripts.
    ResetRig(int ledMode, int profile) {
        rig.ledModeCombo.onChange = [this] { OnLedModeChanged(rig.ctx); };
        rig.profileCombo.onChange = [this] { OnProfileSelectionChanged(rig.ctx); };
        rig.ledModeCombo.selection = ledMode;
        rig.profileCombo.selection = profile;
        rig.state.profileIndex_ = profile;
        rig.state.lightingModes_[0] = {{0x05, 0x02, 0x00, 0x00, 0x00}};
        rig.state.lightingModes_[8] = {{0x12, 0x34, 0x56, 0x01, 0x00}};
        rig.lighting.values.colorRow1 = 6;
        rig.log.clear();
    }
};

const Transcript kAsk{
    "ask Warning: All settings will be restored, are you sure you want to continue?"};
// A 50 ms pause then one report; every test that confirms the prompt expects this right after
// kAsk.
const Transcript kReset{"sleep 50", "set 07 F0 AA 00 00 00 00 00"};

TEST(RestoreFactorySettings, FromModeFourAndProfileThree) {
    ResetRig r(4, 2);
    RestoreFactorySettings(r.rig.ctx);
    // Starting away from mode 0 and profile 0 adds a lighting report and a profile report, then
    // two read-backs separated by an 800 ms pause.
    EXPECT_EQ(r.rig.log, Concat({kAsk,
                                 kReset,
                                 {"sleep 50", "set 07 F7 00 01 01 03 03 00"},
                                 {"set 07 FC 01 00 00 00 00 00", "sleep 50"},
                                 ReadBackTranscript(),
                                 {"sleep 800"},
                                 ReadBackTranscript()}));
    EXPECT_EQ(r.rig.state.profileIndex_, 0);
    EXPECT_EQ(r.rig.state.lightingModes_, InitialLightingModes());
    EXPECT_EQ(r.rig.lighting.values.colorRow1, 0) << "the controls show record 0";
    EXPECT_EQ(r.rig.ledModeCombo.selection, 0);
    EXPECT_EQ(r.rig.profileCombo.selection, 0);
}

TEST(RestoreFactorySettings, FromTheStartStateOnlyResetAndOneReadBack) {
    ResetRig r(0, 0);
    RestoreFactorySettings(r.rig.ctx);
    // Already at mode 0 and profile 0, no lighting or profile report is sent; only the pause and
    // one read-back follow.
    EXPECT_EQ(r.rig.log, Concat({kAsk, kReset, {"sleep 800"}, ReadBackTranscript()}));
    EXPECT_EQ(r.rig.lighting.values.colorRow1, 0)
        << "shown again although mode 0 was already selected";
    EXPECT_EQ(r.rig.state.lightingModes_, InitialLightingModes());
}

TEST(RestoreFactorySettings, CancelChangesNothing) {
    ResetRig r(4, 2);
    r.rig.prompt.answerOk = false;
    const KeyboardState before = r.rig.state;
    RestoreFactorySettings(r.rig.ctx);
    // Declining stops after the question: nothing is sent and state and selections stay as seeded.
    EXPECT_EQ(r.rig.log, kAsk);
    EXPECT_EQ(r.rig.state.profileIndex_, before.profileIndex_);
    EXPECT_EQ(r.rig.state.lightingModes_, before.lightingModes_);
    EXPECT_EQ(r.rig.ledModeCombo.selection, 4);
}

}  // namespace
