#pragma once
#include <string>

#include "emulator/KeyboardFirmware.h"

// Where the emulated keyboard keeps its memory between runs and shares it between processes: a
// file named by KBDCONF_EMULATOR_STATE. Around each report the file is locked, the firmware
// loaded from it, the report handled and the firmware saved back, so that kbdctl and the window
// talk to one keyboard, as they would to the real one. A missing, empty or unreadable file is a
// keyboard with factory settings. An empty path keeps everything in memory.
class EmulatorStateFile {
public:
    static constexpr const char* kEnvironmentVariable = "KBDCONF_EMULATOR_STATE";

    explicit EmulatorStateFile(std::string path = {});
    static EmulatorStateFile FromEnvironment();
    ~EmulatorStateFile();
    EmulatorStateFile(EmulatorStateFile&& other) noexcept;
    EmulatorStateFile& operator=(EmulatorStateFile&&) = delete;

    bool active() const { return !path_.empty(); }
    // Takes the lock and loads the firmware (factory settings when the file holds none).
    void Begin(KeyboardFirmware& firmware);
    // Saves the firmware and lets go of the lock.
    void End(const KeyboardFirmware& firmware);

private:
    std::string path_;
    int fd_ = -1;
};
