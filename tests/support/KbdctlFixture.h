/*
 * KbdctlTest gives each test its own TempFolder and copies the source tree's config.xml into it.
 * It points the emulator's memory and report-log variables at that folder and fills a
 * KbdctlEnvironment, so Run calls RunKbdctl in-process with captured streams. TakeSets and Log
 * read what the emulator logged, and Keyboard reopens the memory file. SetUp must run before Run,
 * and TearDown clears the variables so a later test does not inherit this folder.
 */
#pragma once
// kbdctl run in-process against the emulated keyboard: its memory, report log, record, macro
// library, locks and config.xml all in a fresh folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Kbdctl.h"
#include "TestFiles.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorMemory.h"

// Every Sleep returns at once, so the pacing inside commands costs the tests no time.
class NoPauses : public Pacer {
public:
    void Sleep(uint32_t) override {}
};

struct KbdctlResult {
    int status = -1;
    std::string out, err;
};

class KbdctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The res folder two levels above KBDCONF_TEST_DATA, from which config.xml and the
        // translation file are taken.
        const std::string source =
            (std::filesystem::path(KBDCONF_TEST_DATA).parent_path().parent_path() / "res").string();
        WriteTextFile(dir / "config.xml", ReadTextFile(source + "/config.xml"));
        // Overwrite is on, so each test's fresh folder replaces whatever an earlier test set.
        setenv(EmulatorMemory::kEnvironmentVariable, (dir / "keyboard-memory").c_str(), 1);
        setenv(EmulatorLog::kEnvironmentVariable, (dir / "reports.log").c_str(), 1);
        env.configPath = dir / "config.xml";
        env.translationFile = source + "/uires/lang/lang_cn.xml";
        env.macroLibraryPath = dir / "macro.xml";
        env.recordPath = dir / "record.xml";
        env.sequenceLockPath = dir / "HidSequence";
        env.gatePath = dir / "HidDevice";
        env.pacer = &pauses;
        env.sequenceBound = std::chrono::milliseconds(100);
        // realKeyboard is read when the backend is asked for, not in SetUp, so a test may assign
        // it after SetUp; until then the environment gets no real backend.
        env.realBackend = [this]() -> std::unique_ptr<HidBackend> {
            if (realKeyboard) return realKeyboard();
            return nullptr;
        };
    }
    void TearDown() override {
        unsetenv(EmulatorMemory::kEnvironmentVariable);
        unsetenv(EmulatorLog::kEnvironmentVariable);
    }

    KbdctlResult Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        // Both streams are locals of this call, and each Run points env at its own pair before
        // calling RunKbdctl.
        env.out = &out;
        env.err = &err;
        KbdctlResult r;
        r.status = RunKbdctl(args, env);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // The "set …" lines of the report log (timestamps dropped), then the log is emptied.
    std::vector<std::string> TakeSets() {
        std::vector<std::string> sets;
        std::istringstream in(ReadTextFile(dir / "reports.log"));
        for (std::string line; std::getline(in, line);) {
            // For a line such as "T set 07 FB 01", at points at the space before "set", and at + 1
            // keeps "set 07 FB 01".
            const size_t at = line.find(" set ");
            if (at != std::string::npos) sets.push_back(line.substr(at + 1));
        }
        // Emptying the log means the next TakeSets returns only the reports sent after this one.
        WriteTextFile(dir / "reports.log", "");
        return sets;
    }
    std::string Log() const { return ReadTextFile(dir / "reports.log"); }
    // The keyboard as the next run of kbdctl will find it.
    KeyboardFirmware Keyboard() {
        // A new EmulatedKeyboard over the same memory file sees what earlier runs stored.
        EmulatedKeyboard k{EmulatorLog(), dir / "keyboard-memory"};
        return k.firmware();
    }

    TempFolder dir;
    NoPauses pauses;
    KbdctlEnvironment env;
    std::function<std::unique_ptr<HidBackend>()> realKeyboard;
};
