/*
 * Builds the start records for the ten LED modes, chooses which panels a mode shows, and converts
 * between a mode's record and the control values. Mode 8 uses six area nibbles, every other mode
 * uses speed, colour code and direction, and all modes use brightness.
 */
#include "protocol/LightingRecord.h"

namespace {

bool ValidMode(int mode) { return mode >= 0 && mode < kLedModeCount; }

// A check group shows values 0-6; anything else leaves no member checked.
int32_t GroupValue(int value) { return value >= 0 && value <= 6 ? value : -1; }

}  // namespace

LightingRecord InitialLightingRecord(int mode) {
    if (mode == kUserAreaMode) return {{0x00, 0x00, 0x00, 0x03, 0x00}};
    // Colour code 1, direction left, speed 3, brightness 3.
    return {{0x01, 0x01, 0x03, 0x03, 0x00}};
}

std::array<LightingRecord, kLedModeCount> InitialLightingModes() {
    std::array<LightingRecord, kLedModeCount> modes;
    for (int m = 0; m < kLedModeCount; ++m) modes[m] = InitialLightingRecord(m);
    return modes;
}

LightingPanels PanelsForMode(int mode) {
    //                      direction speed  bright  row 1  row 2  areas
    static constexpr LightingPanels kTable[kLedModeCount] = {
        {true, true, true, false, false, false},    // 0
        {true, true, true, true, false, false},     // 1
        {true, true, true, true, false, false},     // 2
        {false, false, true, false, true, false},   // 3
        {false, true, true, true, false, false},    // 4
        {false, true, true, false, false, false},   // 5
        {true, true, true, false, false, false},    // 6
        {false, false, true, false, false, false},  // 7
        {false, false, true, false, false, true},   // 8
        {false, false, true, false, false, false},  // 9
    };
    return ValidMode(mode) ? kTable[mode] : LightingPanels{};
}

void ShowRecordInControls(int mode, const LightingRecord& r, LightingControlValues& controls) {
    if (!ValidMode(mode)) return;
    controls.brightness = r.brightness();
    if (mode == kUserAreaMode) {
        // An area value above 6 shows as an unchecked group.
        for (int area = 0; area < 6; ++area) controls.areas[area] = GroupValue(r.areaValue(area));
        return;
    }
    controls.speed = r.speed();
    const int color = r.colourCode();
    if (color != 0)
        (mode == kSecondColorRowMode ? controls.colorRow2 : controls.colorRow1) = color - 1;
    // Any direction bits other than 2 show as left.
    controls.direction = r.directionRight() ? 1 : 0;
}

void StoreControlsInRecord(int mode, const LightingControlValues& controls, LightingRecord& r) {
    if (!ValidMode(mode)) return;
    r.setBrightness(controls.brightness);
    if (mode == kUserAreaMode) {
        // An unchecked group's -1 is stored as nibble 15, which shows back as unchecked.
        for (int area = 0; area < 6; ++area) r.setAreaValue(area, controls.areas[area]);
        return;
    }
    r.setSpeed(controls.speed);
    r.setDirectionRight(controls.direction == 1);
    const int32_t group = mode == kSecondColorRowMode ? controls.colorRow2 : controls.colorRow1;
    // Group -1 stores colour code 0, and any direction other than 1 stores left.
    r.setColourCode(group + 1);
}
