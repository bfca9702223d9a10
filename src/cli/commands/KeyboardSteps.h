#pragma once
#include <cstdint>
#include <optional>

#include "CommandRun.h"
#include "record/KeyboardId.h"

// Whose record this is: the configured identity and the serial number of the keyboard found, as
// the window names it, so that both programs keep one record of one keyboard.
KeyboardId KeyboardIdOf(const CommandRun& run, CliSession& session);

// Reads the record of the keyboard the session found. A dry run keeps no record.
void AttachRecord(CommandRun& run, CliSession& session);

// The profile the record says kbdconf last made active (1-3).
std::optional<int> RecordedProfile(const CommandRun& run);

// --profile N (1-3); nothing when not given. A bad value fails the run.
std::optional<int> RequestedProfile(CommandRun& run);

// Makes `profile` (0-based) the active one and reads its slot owners: the state every write
// starts from, as the window's profile selector leaves it.
void SelectProfile(CommandRun& run, CliSession& session, int profile);

// Whether `key` owns a macro (or a remap) slot by the last read-back.
bool Owns(const KeyboardState& s, uint8_t key, bool macro);

// Connects and reads the keyboard's record (for a writing command, checks that it can be
// saved); false when that failed (run.failure set).
bool Connect(CommandRun& run, CliSession& session, bool writes);

// Connects and switches to the profile a writing command works on: --profile, else the one the
// record says is active, else profile 1 (which the window also selects when it starts). 0 when
// that failed (run.failure set).
int Begin(CommandRun& run, CliSession& session);

// After the writes: transfers that failed or waited in vain outweigh what the read-back says.
bool TransfersWentThrough(CommandRun& run, CliSession& session);
