/*
 * Tests of the lighting page's handlers against a recording backend. Each test builds a rig whose
 * mode combo is wired to OnLedModeChanged, changes control values, calls OnLightingControlChanged
 * or UpdateLightingView, and then compares the expected result with the transcript of sleep and
 * set lines and with the visible panels. The per-mode records live in rig.state.lightingModes_.
 * StoreControlsInRecord and UpdateLightingView move values between those records and the controls,
 * one direction each.
 */
#include <gtest/gtest.h>

#include "ProtocolFakes.h"
#include "protocol/LightingCommands.h"

using namespace protocol_fakes;

namespace {

// The window after its initialisation: mode 0 shown in the controls, the mode handler wired.
struct LightingRig {
    Transcript log;
    // backend is built from log and rig from backend, so this declaration order is also the order
    // the members are constructed in.
    RecordingBackend backend{log};
    Rig rig{backend};
    LightingRig() {
        // The handler is wired before the first view update, and the log is cleared after it.
        // Every test therefore starts from an empty transcript, and SelectWithNotification reaches
        // OnLedModeChanged through this lambda.
        rig.ledModeCombo.onChange = [this] { OnLedModeChanged(rig.ctx); };
        UpdateLightingView(rig.ctx, kRecordToControls);
        rig.log.clear();
    }
    LightingControlValues& controls() { return rig.lighting.values; }
    // Only the set lines are kept, so tests of control changes compare the records sent without
    // the 50 ms pauses.
    Transcript Sent() const { return rig.Only({"set"}); }
};

TEST(Lighting, StartStateShowsRecordZero) {
    LightingRig r;
    EXPECT_EQ(r.controls().colorRow1, 0) << "bar_color1";
    EXPECT_EQ(r.controls().direction, 0) << "left";
    EXPECT_EQ(r.controls().speed, 3);
    EXPECT_EQ(r.controls().brightness, 3);
    EXPECT_EQ(r.rig.lighting.panels, (LightingPanels{true, true, true, false, false, false}));
}

// Selecting a mode pauses first and then sends that mode's whole record; mode 1 also turns on the
// fourth panel.
TEST(Lighting, SelectingModeOneSendsItsRecordAfter50ms) {
    LightingRig r;
    r.rig.ledModeCombo.SelectWithNotification(1);
    EXPECT_EQ(r.rig.log, (Transcript{"sleep 50", "set 07 F7 01 01 01 03 03 00"}));
    EXPECT_EQ(r.rig.lighting.panels, (LightingPanels{true, true, true, true, false, false}));
}

// Each control change resends the whole record. Traced through the three lines: colour -1 is sent
// as 00, and colour 6 as 07. Direction 0 and -1 both give 01, while direction 1 gives 02. Speed 6
// gives 02 because only its low two bits survive.
TEST(Lighting, ModeOneColourButtons) {
    LightingRig r;
    r.rig.ledModeCombo.SelectWithNotification(1);
    r.rig.log.clear();
    r.controls().colorRow1 = -1;  // bar_color0 is no member of the group
    OnLightingControlChanged(r.rig.ctx);
    r.controls().colorRow1 = 6;  // bar_color7
    r.controls().direction = 1;
    OnLightingControlChanged(r.rig.ctx);
    r.controls().direction = -1;  // neither direction button checked
    r.controls().speed = 6;       // only the low two bits count
    OnLightingControlChanged(r.rig.ctx);
    EXPECT_EQ(r.Sent(), (Transcript{"set 07 F7 01 00 01 03 03 00", "set 07 F7 01 07 02 03 03 00",
                                    "set 07 F7 01 07 01 02 03 00"}));
}

// In mode 3 the fourth byte follows colorRow2 instead of colorRow1. Groups -1 through 6 give codes
// 00 through 07, and speed 1 shows up as 01.
TEST(Lighting, ModeThreeTakesTheSecondRowAndTheHiddenSpeedSlider) {
    LightingRig r;
    r.rig.ledModeCombo.SelectWithNotification(3);
    EXPECT_EQ(r.rig.lighting.panels, (LightingPanels{false, false, true, false, true, false}));
    r.rig.log.clear();
    r.controls().colorRow1 = 4;  // not read in mode 3
    r.controls().speed = 1;
    for (int group = -1; group <= 6; ++group) {
        r.controls().colorRow2 = group;
        OnLightingControlChanged(r.rig.ctx);
    }
    Transcript want;
    for (int code = 0; code <= 7; ++code) {
        char line[40];
        // Builds the expected line for each code 00 to 07, one per group tried.
        std::snprintf(line, sizeof line, "set 07 F7 03 %02X 01 01 03 00", code);
        want.push_back(line);
    }
    EXPECT_EQ(r.Sent(), want);
}

// Mode 8 packs six area choices into three bytes, one nibble per area: {1,2,3,4,5,6} gives 12 34
// 56, and the -1 of area 1 becomes the nibble F.
TEST(Lighting, ModeEightAreas) {
    LightingRig r;
    r.rig.ledModeCombo.SelectWithNotification(8);
    EXPECT_EQ(r.rig.lighting.panels, (LightingPanels{false, false, true, false, false, true}));
    EXPECT_EQ(r.controls().areas, (std::array<int32_t, 6>{0, 0, 0, 0, 0, 0}));
    r.rig.log.clear();
    r.controls().areas = {-1, 0, 0, 0, 0, 0};  // area 1 on its color1 button
    OnLightingControlChanged(r.rig.ctx);
    EXPECT_EQ(r.Sent(), (Transcript{"set 07 F7 08 F0 00 00 03 00"}));

    r.controls().areas = {1, 2, 3, 4, 5, 6};
    r.controls().brightness = 0;
    OnLightingControlChanged(r.rig.ctx);
    EXPECT_EQ(r.Sent().back(), "set 07 F7 08 12 34 56 00 00");

    // Back in the controls, a nibble of 7 or more leaves its group unchecked.
    r.rig.state.lightingModes_[8] = {{0xF7, 0x06, 0x00, 0x02, 0x00}};
    // Reading record F7 06 00 02 00 back: the nibbles F and 7 give -1 and the nibble 6 gives 6.
    // Brightness 2 comes from the fourth byte.
    UpdateLightingView(r.rig.ctx, kRecordToControls);
    EXPECT_EQ(r.controls().areas, (std::array<int32_t, 6>{-1, -1, 0, 6, 0, 0}));
    EXPECT_EQ(r.controls().brightness, 2);
}

// With a colour byte of 0 the colour buttons keep 5. The remaining bytes still set the other
// controls: 02 gives direction 1, 01 gives speed 1 and 00 gives brightness 0.
TEST(Lighting, RecordWithColourZeroLeavesTheColourButtons) {
    LightingRig r;
    r.rig.state.lightingModes_[2] = {{0x00, 0x02, 0x01, 0x00, 0x00}};
    r.controls().colorRow1 = 5;
    r.rig.ledModeCombo.SelectWithNotification(2);
    EXPECT_EQ(r.controls().colorRow1, 5);
    EXPECT_EQ(r.controls().direction, 1);
    EXPECT_EQ(r.controls().speed, 1);
    EXPECT_EQ(r.controls().brightness, 0);
}

TEST(Lighting, UpdatesTouchOnlyTheirBits) {
    // Traced for mode 0: F8 becomes FB from colour 2, FC becomes FE from direction 1, FC becomes
    // FE from speed 2, and FC becomes FD from brightness 1. The fifth byte, 5A, is left as it was.
    LightingRecord record{{0xF8, 0xFC, 0xFC, 0xFC, 0x5A}};
    LightingControlValues v;
    v.colorRow1 = 2, v.direction = 1, v.speed = 2, v.brightness = 1;
    StoreControlsInRecord(0, v, record);
    EXPECT_EQ(record, (LightingRecord{{0xFB, 0xFE, 0xFE, 0xFD, 0x5A}}));
}

TEST(Lighting, NoModeSelectedDoesNothing) {
    // Selections -1 and 10 name no mode. Neither handler sends anything, the controls keep their
    // values and the records stay at their initial values.
    for (int mode : {-1, 10}) {
        LightingRig r;
        r.rig.ledModeCombo.selection = mode;
        const LightingControlValues before = r.controls();
        OnLedModeChanged(r.rig.ctx);
        OnLightingControlChanged(r.rig.ctx);
        EXPECT_TRUE(r.rig.log.empty()) << mode;
        EXPECT_EQ(r.controls(), before);
        EXPECT_EQ(r.rig.state.lightingModes_, InitialLightingModes());
    }
}

// With the channel closed, a control change still stores brightness 1 in mode 0's record and logs
// the 50 ms pause, but no set line appears.
TEST(Lighting, ClosedChannelStillUpdatesTheRecordAndPauses) {
    Transcript log;
    RecordingBackend backend(log);
    Rig rig(backend, /*open=*/false);
    rig.lighting.values.brightness = 1;
    OnLightingControlChanged(rig.ctx);
    EXPECT_EQ(rig.log, Transcript{"sleep 50"});
    EXPECT_EQ(rig.state.lightingModes_[0][3], 1);
}

}  // namespace
