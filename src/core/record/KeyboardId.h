#pragma once
#include <cstdint>
#include <string>

// Which keyboard a record belongs to: its USB identity and, where the device reports one, its
// serial number (empty when it has none). Two keyboards of one model without serial numbers share
// a record.
// The emulated keyboard's serial number: its record stays apart from the real keyboard's, and the
// window and kbdctl share it.
inline constexpr const char* kEmulatedKeyboardSerial = "emulated";

struct KeyboardId {
    int32_t vid = 0;
    int32_t pid = 0;
    std::string serial;

    bool operator==(const KeyboardId&) const = default;
    bool SameModel(const KeyboardId& other) const { return vid == other.vid && pid == other.pid; }
};
