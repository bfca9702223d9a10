#pragma once
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "CliMessages.h"
#include "CliOptions.h"
#include "ConsoleComboSelector.h"
#include "ConsoleKeyPicture.h"
#include "ConsoleLightingControls.h"
#include "ConsoleUserPrompt.h"
#include "KbdctlEnvironment.h"
#include "TransferWatch.h"
#include "config/AppConfig.h"
#include "device/HidDevice.h"
#include "platform/SequenceLock.h"
#include "protocol/ProtocolContext.h"

// Exit statuses of kbdctl; scripts rely on them.
namespace CliStatus {
inline constexpr int kDone = 0;
inline constexpr int kNotTaken = 1;
inline constexpr int kUsage = 2;
inline constexpr int kNoKeyboard = 3;
inline constexpr int kNoPermission = 4;
inline constexpr int kBusy = 5;
inline constexpr int kFile = 6;
}  // namespace CliStatus

// A failure: the exit status and the one-line message (in the user's language).
struct CliFailure {
    int status = CliStatus::kDone;
    std::string message;
    explicit operator bool() const { return status != CliStatus::kDone; }
};

// One run of kbdctl with the keyboard: the backend (real, emulated or dry run), the gate, the
// channel, the window's keyboard state and console stand-ins for its widgets, tied together in
// the ProtocolContext the protocol functions take. Connect() opens the keyboard and takes the
// sequence lock, which is held until the session ends: one command is one sequence.
class CliSession {
public:
    CliSession(const CliOptions& options, const KbdctlEnvironment& env, const AppConfig& config,
               const CliMessages& messages);
    ~CliSession();

    CliFailure Connect();
    // Only finds the keyboard (no lock, no open): enough to know whose record to read.
    CliFailure Find();
    // What the watch saw since Connect: expired gate waits (busy), failed transfers (not taken).
    CliFailure TransferProblems() const;
    // How many transfers failed or waited in vain so far: a step that adds to it did not arrive.
    int problemCount() const { return watch_->failedTransfers + watch_->gateExpired; }

    ProtocolContext& ctx() { return *ctx_; }
    // The keyboard's backend as this session sees it (for listing what it finds).
    HidBackend& backend() { return *watch_; }
    KeyboardState& state() { return state_; }
    ConsoleComboSelector& profileCombo() { return profileCombo_; }
    ConsoleComboSelector& ledModeCombo() { return ledModeCombo_; }
    ConsoleUserPrompt& prompt() { return prompt_; }
    bool dryRun() const { return options_.dryRun; }
    // The reports a dry run printed, one "set …" line each.
    std::string dryRunReports() const { return dryRunOut_.str(); }
    // The path text and node of the interface that was opened.
    const HidInterfaceInfo& opened() const { return opened_; }
    // Lets go of the sequence lock before the command's result is announced.
    void EndSequence() { lock_.Release(); }

private:
    const CliOptions& options_;
    const KbdctlEnvironment& env_;
    const AppConfig& config_;
    const CliMessages& msg_;

    std::ostringstream dryRunOut_;
    std::ostringstream quiet_;
    std::unique_ptr<HidBackend> backend_;
    std::unique_ptr<DeviceGate> gate_;
    std::unique_ptr<Pacer> ownPacer_;
    std::unique_ptr<TransferWatch> watch_;
    std::unique_ptr<HidDevice> device_;
    SequenceLock lock_;
    HidInterfaceInfo opened_;

    KeyboardState state_;
    ConsoleKeyPicture picture_;
    ConsoleUserPrompt prompt_;
    ConsoleComboSelector profileCombo_;
    ConsoleComboSelector ledModeCombo_;
    ConsoleLightingControls lighting_;
    std::unique_ptr<ProtocolContext> ctx_;
};
