/*
 * Sets up and runs kbdctl's link to one keyboard. The constructor chains a backend (dry-run
 * printer, emulated keyboard or real device) through a TransferWatch into a HidDevice, and then
 * into a ProtocolContext shared with the protocol commands. Find picks the keyboard, Connect calls
 * Find, takes the sequence lock and opens the device, and TransferProblems then reports what the
 * watch counted. Each returns a CliFailure whose status and translated text describe the first
 * problem, or an empty one.
 */
#include "CliSession.h"

#include <cstdio>

#include "DryRunBackend.h"
#include "EchoedArgument.h"
#include "config/DemoKeyboardMemory.h"
#include "device/KeyboardInterface.h"
#include "emulator/EmulatedKeyboard.h"
#include "platform/SystemReason.h"
#include "platform/linux/FlockDeviceGate.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ThreadPacer.h"

namespace {

class NoPause : public Pacer {
public:
    // A dry run sends nothing, so the pauses between reports are skipped.
    void Sleep(uint32_t) override {}
};

class OpenGate : public DeviceGate {
public:
    // A dry run touches no device, so no device lock is waited for.
    bool Pass() override { return true; }
};

// "serial X (node)", or the node alone for a keyboard without a serial number.
std::string KeyboardName(const FoundKeyboard& k, const CliMessages& msg) {
    const std::string& node = k.chosen().openPath;
    return k.serial.empty() ? node : msg.Text("serial %1 (%2)", {k.serial, node});
}

std::string IdentityText(const DeviceIdentity& id) {
    char buf[32];
    // Masked to 16 bits and zero-padded: a vid of 0x1A2C and a pid of 0x5 give "1a2c:0005".
    std::snprintf(buf, sizeof buf, "%04x:%04x", id.vid & 0xFFFF, id.pid & 0xFFFF);
    return buf;
}

}  // namespace

CliSession::CliSession(const CliOptions& options, const KbdctlEnvironment& env,
                       const AppConfig& config, const CliMessages& messages)
    : options_(options),
      env_(env),
      config_(config),
      msg_(messages),
      lock_(env.sequenceLockPath),
      prompt_(options.yes) {
    // Members are built in dependency order: the backend and gate before the watch that wraps
    // them, the watch before the device, and the device before the context.
    if (options.dryRun) {
        backend_ = std::make_unique<DryRunBackend>(config.identity, dryRunOut_);
        gate_ = std::make_unique<OpenGate>();
        ownPacer_ = std::make_unique<NoPause>();
    } else {
        if (options.demo)
            backend_ = std::make_unique<EmulatedKeyboard>(EmulatorLog::FromEnvironment(),
                                                          DemoKeyboardMemoryPath());
        else if (env.realBackend)
            backend_ = env.realBackend();
        gate_ = std::make_unique<FlockDeviceGate>(env.gatePath);
        // Without a pacer from the environment, a ThreadPacer of its own is used.
        if (!env.pacer) ownPacer_ = std::make_unique<ThreadPacer>();
    }
    if (!backend_)
        backend_ =
            std::make_unique<DryRunBackend>(config.identity, quiet_);  // never reached in use
    watch_ = std::make_unique<TransferWatch>(*backend_, *gate_);
    // Without --verbose, the device layer's diagnostics go to quiet_ and are not shown.
    std::ostream& diagnostics = options.verbose ? *env.err : static_cast<std::ostream&>(quiet_);
    device_ = std::make_unique<HidDevice>(*watch_, *watch_, diagnostics);
    Pacer& pacer = ownPacer_ ? *ownPacer_ : *env.pacer;
    // The context holds references to these members, and the selectors' callbacks set below read
    // ctx_, so ctx_ is built before them.
    ctx_ = std::make_unique<ProtocolContext>(ProtocolContext{
        *device_, pacer, state_, picture_, prompt_, profileCombo_, ledModeCombo_, lighting_});
    // The selectors run what the window's selectors run when a selection with notification
    // changes them (the factory reset relies on it).
    profileCombo_.onChange = [this] { OnProfileSelectionChanged(*ctx_); };
    ledModeCombo_.onChange = [this] { OnLedModeChanged(*ctx_); };
}

CliSession::~CliSession() = default;

CliFailure CliSession::Find() {
    std::ostream& diagnostics = options_.verbose ? *env_.err : static_cast<std::ostream&>(quiet_);
    const std::vector<FoundKeyboard> keyboards =
        FindKeyboards(*watch_, config_.identity, diagnostics);
    if (keyboards.empty())
        return {
            CliStatus::kNoKeyboard,
            msg_.Text(
                "No keyboard found (USB %1). Plug it in, or use --demo for the emulated keyboard.",
                {IdentityText(config_.identity)})};
    // An absent --device is passed as an empty text.
    const FoundKeyboard* chosen = ChooseKeyboard(keyboards, options_.device.value_or(""));
    if (!chosen)
        return {CliStatus::kNoKeyboard,
                msg_.Text("No keyboard with the serial number or path \"%1\" is connected; "
                          "kbdctl list shows those that are.",
                          {EchoedArgument(*options_.device)})};
    // Several keyboards with no --device are refused with a usage error that names each one.
    if (!options_.device && keyboards.size() > 1) {
        std::string names;
        for (const FoundKeyboard& k : keyboards)
            names += (names.empty() ? "" : ", ") + KeyboardName(k, msg_);
        return {CliStatus::kUsage,
                msg_.Text("%1 keyboards are connected: %2. Choose one with --device SERIAL|PATH.",
                          {std::to_string(keyboards.size()), names})};
    }
    // Several devices sharing one serial number are mentioned only under --verbose.
    if (chosen->devices > 1 && options_.verbose)
        *env_.err << "kbdctl: "
                  << msg_.Text(
                         "%1 keyboards report the serial number %2: they are treated as one "
                         "keyboard, with one "
                         "record.",
                         {std::to_string(chosen->devices), chosen->serial})
                  << "\n";
    // opened_ keeps the chosen interface so that Connect's messages can name its path.
    opened_ = chosen->chosen();
    // Connect opens the same keyboard, however the nodes are numbered by then.
    device_->Choose(chosen->name());
    return {};
}

CliFailure CliSession::Connect() {
    if (CliFailure f = Find()) return f;
    const std::optional<HidInterfaceInfo> found = opened_;
    // A dry run takes no sequence lock; otherwise the wait is bounded by env_.sequenceBound.
    if (!options_.dryRun && !lock_.Acquire(env_.sequenceBound)) {
        // The holder's program and process id are shown when CurrentHolder knows them; an empty
        // program name shows as "?".
        if (const std::optional<SequenceLock::Holder> holder = lock_.CurrentHolder())
            return {CliStatus::kBusy, msg_.Text("The keyboard is busy: %1 (process %2) is talking "
                                                "to it. Try again when it has finished.",
                                                {holder->program.empty() ? "?" : holder->program,
                                                 std::to_string(holder->pid)})};
        return {CliStatus::kBusy,
                msg_.Text("The keyboard is busy: another kbdconf program is talking to it. "
                          "Try again when it has finished.")};
    }
    // A snapshot, so that only a gate wait that expires during this Open turns the failure into a
    // busy report.
    const int gateBefore = watch_->gateExpired;
    if (!device_->Open(config_.identity)) {
        if (watch_->gateExpired > gateBefore)
            return {CliStatus::kBusy,
                    msg_.Text("The keyboard is busy: another program holds its lock %1.",
                              {env_.gatePath.empty() ? "HidDevice" : env_.gatePath})};
        switch (device_->lastOpenError()) {
            case OpenError::NoPermission:
                return {
                    CliStatus::kNoPermission,
                    msg_.Text(
                        "No permission to open %1. Install the udev rule (kbdctl udev-rule | sudo "
                        "tee "
                        "/etc/udev/rules.d/70-kbdconf.rules), then unplug and replug the keyboard.",
                        {found->openPath})};
            case OpenError::Busy:
                return {CliStatus::kBusy,
                        msg_.Text("The keyboard is busy: another program has opened %1 for itself.",
                                  {found->openPath})};
            case OpenError::Absent:
                return {CliStatus::kNoKeyboard,
                        msg_.Text("No keyboard found (USB %1). Plug it in, or use --demo for the "
                                  "emulated keyboard.",
                                  {IdentityText(config_.identity)})};
            // Any other error names the system's reason for the last open, itself passed through
            // the translations.
            default:
                return {CliStatus::kNoKeyboard,
                        msg_.Text("The keyboard was found at %1 but could not be opened: %2.",
                                  {found->openPath,
                                   msg_.Text(SystemReasonText(watch_->LastOpenErrno()))})};
        }
    }
    // Cleared so that TransferProblems counts only the transfers made after the open.
    watch_->failedTransfers = 0;
    return {};
}

CliFailure CliSession::TransferProblems() const {
    // An expired gate wait is reported before failed transfers, as busy rather than not taken.
    if (watch_->gateExpired > 0)
        return {CliStatus::kBusy, msg_.Text("The keyboard is busy: another program held its lock "
                                            "past the wait; not every report "
                                            "was sent.")};
    if (watch_->failedTransfers > 0)
        return {CliStatus::kNotTaken,
                msg_.Text("The keyboard did not take every report (%1 transfers failed).",
                          {std::to_string(watch_->failedTransfers)})};
    return {};
}
