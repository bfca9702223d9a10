// Keyboard setup files: whatever the bytes, loading gives at most one keyboard, and what it saves
// loads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/SetupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SetupLoad load = ParseSetupText(std::string(reinterpret_cast<const char*>(data), size));
    if (load.status != SetupLoad::Status::Ok) return 0;
    const std::string text = SerializeSetup(*load.keyboard);
    const SetupLoad back = ParseSetupText(text);
    if (back.status != SetupLoad::Status::Ok || back.skipped != 0 || back.keyboard != load.keyboard)
        __builtin_trap();
    return 0;
}
