#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/HidBackend.h"
#include "emulator/EmulatorLog.h"
#include "emulator/KeyboardFirmware.h"
#include "record/KeyboardId.h"

// The emulated keyboard as a HID backend: the device behind `kbdconf --demo` and the peer of the
// protocol tests. It enumerates as one keyboard with two interfaces — typing keys on interface 0,
// and on interface 1 three collections: media keys, system keys and the vendor command collection
// (col03) that takes feature report 7. With the identity of config.xml (1a2c:9c01, any
// interface, collection 3) the program finds the command collection.
//
// Reports on the command node go to the firmware model; the typing-key node has no report 7, so
// its transfers fail. Faults for tests: refuse the next N sets, fail the next N gets, answer every get with zeros,
// unplug (gone from enumeration, every transfer fails, handles opened before stay dead for good)
// and plug back in.
class EmulatedKeyboard : public HidBackend {
public:
    static constexpr uint16_t kVendorId = 0x1A2C;
    static constexpr uint16_t kProductId = 0x9C01;
    static constexpr const char* kTypingKeysNode = "emulator:/hidraw0";
    static constexpr const char* kCommandNode = "emulator:/hidraw1";

    // Logs to the file named by KBDCONF_EMULATOR_LOG and keeps its memory in the file named by
    // KBDCONF_EMULATOR_STATE (EmulatorMemory.h), each when set.
    EmulatedKeyboard();
    // memoryPath "": forgets everything when destroyed, as without KBDCONF_EMULATOR_STATE.
    // With a memory file, every process that names it talks to one keyboard: each report is
    // handled under a lock beside the file ("<file>.lock"), after reading what another process
    // saved, and a change (also of a pending answer or image) is saved before the lock is let go.
    explicit EmulatedKeyboard(EmulatorLog log, std::string memoryPath = {});
    ~EmulatedKeyboard() override;

    // The serial number every interface reports ("" for a keyboard without one). Two keyboards
    // plugged in at once: EmulatedKeyboardRack.
    void SetSerial(std::string serial) { serial_ = std::move(serial); }
    const std::string& serial() const { return serial_; }

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidHandle> OpenPath(const std::string& openPath) override;

    KeyboardFirmware& firmware() { return firmware_; }
    const KeyboardFirmware& firmware() const { return firmware_; }

    void RefuseNextSets(int count) { refuseSets_ = count; }
    void SetGetsAnswerZeros(bool zeros) { zeroGets_ = zeros; }
    // The next N gets fail as transfers (the keyboard stays plugged in).
    void FailNextGets(int count) { failGets_ = count; }
    void Unplug() { plugged_ = false; }
    void Replug();
    bool plugged() const { return plugged_; }

private:
    class Handle;
    int SetFrom(uint32_t generation, const uint8_t* data, size_t length);
    int GetInto(uint32_t generation, uint8_t* data, size_t length);

    KeyboardFirmware firmware_;
    EmulatorLog log_;
    std::string memoryPath_;
    std::string serial_ = kEmulatedKeyboardSerial;
    int LockMemory();
    void UnlockMemory(int lockFd);
    std::string memoryVersion_;  // identity of the file content last read or written
    uint64_t savedChanges_ = 0;
    bool plugged_ = true;
    uint32_t generation_ = 1;  // bumped on every replug; older handles are stale
    uint32_t opened_ = 0;
    int refuseSets_ = 0;
    bool zeroGets_ = false;
    int failGets_ = 0;
    std::shared_ptr<EmulatedKeyboard*> self_;  // handles outliving the keyboard see nullptr
};
