// config.xml: whatever the bytes, loading gives a configuration without crashing or hanging.
#include <cstddef>
#include <cstdint>

#include "config/AppConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AppConfig config = AppConfig::Parse(data, size);
    for (const KeyListEntry& e : config.mediaKeys)
        if (e.name.empty()) __builtin_trap();  // nameless entries are never listed
    return 0;
}
