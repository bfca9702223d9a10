#pragma once
#include <string>
#include <string_view>

#include "emulator/KeyboardFirmware.h"

// The emulated keyboard's memory in a file, so that it keeps its slots, active profile and
// lighting between runs as a real keyboard does, and so that every process naming the file talks
// to one keyboard (with the answer and the image a transfer leaves pending): with
// KBDCONF_EMULATOR_STATE naming a file it is read at start and rewritten (atomically) after every
// change; without it, every run starts from factory settings.
//
// The file is text, one line per item, bytes in hexadecimal:
//   kbdconf-emulator-state 1
//   profile 2                      (the active profile, 1-3)
//   lighting 4 01 01 03 03 00      (mode 0-9, five bytes)
//   remap 1 3 39 E0                (profile, slot 1-12, owner, target)
//   macro 1 5 1A 01 05 1A 01 …     (profile, slot, owner, the 168-byte image)
//   answer 03 00 04 00 …           (read-back parts still to hand out, the 28-byte answer)
//   image 1E 01 05 1A 01 …         (bytes of a slot image received so far, the 168-byte buffer)
// Free slots are not written, nor an answer or image when none is pending. Lines that are not
// valid are ignored.
class EmulatorMemory {
public:
    static constexpr const char* kEnvironmentVariable = "KBDCONF_EMULATOR_STATE";
    static constexpr size_t kMaxFileBytes = 256u << 10;

    static std::string Serialize(const KeyboardFirmware& firmware);
    // Factory settings, then what the text holds.
    static void Restore(std::string_view text, KeyboardFirmware& firmware);

    // The file named by KBDCONF_EMULATOR_STATE, "" when unset.
    static std::string PathFromEnvironment();
    // Reads the file into firmware (nothing when missing or unreadable).
    static void Load(const std::string& path, KeyboardFirmware& firmware);
    static bool Save(const std::string& path, const KeyboardFirmware& firmware);
};
