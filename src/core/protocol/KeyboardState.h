#pragma once
#include <array>
#include <cstdint>

#include "protocol/FeatureReport.h"
#include "protocol/LightingRecord.h"

// What the main window knows of the keyboard and sends to it. The window owns one; the protocol
// reads and writes it. Only the read-back writes the two slot tables.
struct KeyboardState {
    // Zero-based profile chosen in the profile selector; 0-2 select a profile.
    int32_t profileIndex_ = 0;
    // Owner key code of macro slot i / remap slot i of the active profile; 0 = free.
    std::array<uint8_t, kSlotCount> macroKeyCodes_{};
    std::array<uint8_t, kSlotCount> remapKeyCodes_{};
    // false after a read-back whose transfers failed: the tables then say nothing about the
    // keyboard, and a write chosen from them could land in a slot another key owns.
    bool slotTablesKnown_ = true;
    // One record per LED mode, shared by all profiles; never read from the keyboard.
    std::array<LightingRecord, kLedModeCount> lightingModes_ = InitialLightingModes();
};
