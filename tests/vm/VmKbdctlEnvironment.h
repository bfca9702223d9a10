#pragma once
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "KbdctlEnvironment.h"
#include "device/hidapi/HidapiBackend.h"

// kbdctl in the guest: the real backend, the shipped config.xml, its other files in `dir`.
inline KbdctlEnvironment VmKbdctlEnvironment(const std::string& dir, std::ostream& out,
                                             std::ostream& err) {
    KbdctlEnvironment env;
    env.out = &out;
    env.err = &err;
    const char* config = std::getenv("KBDCONF_VM_CONFIG");
    env.configPath = config ? config : "config.xml";
    env.macroLibraryPath = dir + "/macro.xml";
    env.recordPath = dir + "/record.xml";
    env.sequenceLockPath = dir + "/HidSequence";
    env.gatePath = dir + "/HidDevice";
    env.realBackend = [] { return std::make_unique<HidapiBackend>(); };
    return env;
}
