#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "device/HidBackend.h"
#include "protocol/Pacer.h"

// Everything kbdctl takes from its surroundings, so that tests can run it in-process against files
// and keyboards of their own. Default() is what the installed program uses.
struct KbdctlEnvironment {
    std::ostream* out = nullptr;   // the output promised to scripts (text or JSON)
    std::ostream* err = nullptr;   // messages and --verbose diagnostics
    std::string configPath;        // config.xml
    std::string translationFile;   // the Chinese translations (lang_cn.xml)
    std::string macroLibraryPath;  // macro.xml
    std::string recordPath;        // the keyboard record (record.xml); empty: none kept
    std::string sequenceLockPath;  // empty: no exclusion between sequences
    std::chrono::milliseconds sequenceBound{5000};  // how long to wait for another sequence
    std::string gatePath;  // the per-transfer gate "HidDevice"; empty: the runtime folder's
    std::string instanceSocketPath;  // the running window's socket; empty: nobody to tell
    // The real keyboard's backend (hidapi); --demo uses the emulated keyboard instead.
    std::function<std::unique_ptr<HidBackend>()> realBackend;
    // The pauses between reports; nullptr: real sleeps.
    Pacer* pacer = nullptr;
    // Language chosen elsewhere ("cn" / "en"); empty: config.xml's.
    std::string language;

    static KbdctlEnvironment Default(std::ostream& out, std::ostream& err);
};
