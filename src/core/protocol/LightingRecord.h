#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/LightingControlValues.h"
#include "protocol/LightingPanels.h"

inline constexpr int kLedModeCount = 10;
inline constexpr int kUserAreaMode = 8;
inline constexpr int kSecondColorRowMode = 3;

// The five lighting bytes of one LED mode.
//   every mode but 8: byte 0 bits 2-0 colour code; byte 1 bits 1-0 direction (1 left, 2 right);
//                     byte 2 bits 1-0 speed; byte 3 bits 1-0 brightness; byte 4 0
//   mode 8:           bytes 0-2 the six area values as nibbles (area 1 = high nibble of byte 0,
//                     area 2 its low nibble, …); byte 3 bits 1-0 brightness; byte 4 0
// Bits outside the fields are never set, and updates touch only the fields.
struct LightingRecord {
    std::array<uint8_t, 5> bytes{};

    uint8_t& operator[](size_t i) { return bytes[i]; }
    uint8_t operator[](size_t i) const { return bytes[i]; }
    bool operator==(const LightingRecord&) const = default;

    // The fields; a setter keeps the value's bits that fit and leaves every other bit alone.
    int brightness() const { return bytes[3] & 3; }
    void setBrightness(int value) { SetField(3, 0x03, value); }
    int speed() const { return bytes[2] & 3; }
    void setSpeed(int value) { SetField(2, 0x03, value); }
    int colourCode() const { return bytes[0] & 7; }
    void setColourCode(int code) { SetField(0, 0x07, code); }
    bool directionRight() const { return (bytes[1] & 3) == 2; }
    void setDirectionRight(bool right) { SetField(1, 0x03, right ? 2 : 1); }
    // Area 0-5's value in mode 8: areas 0, 2, 4 in the high nibble of bytes 0, 1, 2; 1, 3, 5 in the low.
    int areaValue(int area) const { return (bytes[AreaByte(area)] >> AreaShift(area)) & 0xF; }
    void setAreaValue(int area, int value) {
        SetField(AreaByte(area), static_cast<uint8_t>(0xF << AreaShift(area)),
                 (value & 0xF) << AreaShift(area));
    }

private:
    static constexpr size_t AreaByte(int area) { return static_cast<size_t>(area / 2); }
    static constexpr int AreaShift(int area) { return area % 2 == 0 ? 4 : 0; }
    void SetField(size_t byte, uint8_t mask, int value) {
        bytes[byte] = static_cast<uint8_t>((bytes[byte] & ~mask) | (value & mask));
    }
};
static_assert(sizeof(LightingRecord) == 5);

// 01 01 03 03 00 for every mode but 8, which starts at 00 00 00 03 00.
LightingRecord InitialLightingRecord(int mode);
std::array<LightingRecord, kLedModeCount> InitialLightingModes();

// Which panels of the lighting controls apply to a mode (0-9; other modes show nothing).
LightingPanels PanelsForMode(int mode);

// Record to controls: sets the brightness and, by mode, the area groups or the speed, colour
// group and direction. A colour code of 0 leaves the colour group as it is.
void ShowRecordInControls(int mode, const LightingRecord& record, LightingControlValues& controls);

// Controls to record: the fields of the mode, also those whose panel is hidden.
void StoreControlsInRecord(int mode, const LightingControlValues& controls, LightingRecord& record);
