/*
 * Decides what the window says about the keyboard from the open result and the installed udev
 * rule. It also builds the pkexec command that installs the rule, turns its exit code into a
 * result, and gives the manual commands to use instead. FindUdevRule compares the first rule file
 * found with UdevRuleText, and DeviceAccessOf combines that comparison with the HidDevice open
 * error.
 */
#include "device/DeviceAccess.h"

#include <cstdio>

#include "device/UdevRule.h"
#include "platform/BoundedFileRead.h"

std::vector<std::string> UdevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

UdevRuleStatus FindUdevRule(const DeviceIdentity& identity,
                            const std::vector<std::string>& folders) {
    // Only the first folder where the file exists counts. Any read result other than Missing or
    // Ok, such as a file over 64 KiB, is reported as Different rather than Installed.
    for (const std::string& folder : folders) {
        std::string text;
        const FileReadResult read =
            ReadFileBounded(folder + "/" + kUdevRuleFileName, 64 * 1024, text);
        if (read == FileReadResult::Missing) continue;
        return read == FileReadResult::Ok && text == UdevRuleText(identity)
                   ? UdevRuleStatus::Installed
                   : UdevRuleStatus::Different;
    }
    return UdevRuleStatus::Missing;
}

DeviceAccess DeviceAccessOf(bool connected, OpenError error, UdevRuleStatus rule) {
    // A connection hides any error or rule state.
    if (connected) return DeviceAccess::Open;
    switch (error) {
        case OpenError::NoPermission:
            switch (rule) {
                // Our rule is present, yet the open was refused, so it has not reached the node
                // yet.
                case UdevRuleStatus::Installed: return DeviceAccess::RuleNotApplied;
                case UdevRuleStatus::Different: return DeviceAccess::RuleDifferent;
                case UdevRuleStatus::Missing: break;
            }
            return DeviceAccess::RuleMissing;
        case OpenError::Busy: return DeviceAccess::Busy;
        case OpenError::Failed: return DeviceAccess::Failed;
        // None while not connected means a handle kept from before. Like Absent, it is shown as no
        // keyboard.
        case OpenError::None:  // a stale handle kept while the keyboard is away
        case OpenError::Absent: break;
    }
    return DeviceAccess::NoKeyboard;
}

std::vector<std::string> GrantAccessCommand(const std::string& helperPath,
                                            const DeviceIdentity& identity) {
    // Each id is masked to 16 bits and printed as four lower-case hex digits, e.g. vid 0x1A2C
    // gives "1a2c". The 8-byte buffers fit that and the terminator.
    char vid[8], pid[8];
    std::snprintf(vid, sizeof vid, "%04x", static_cast<unsigned>(identity.vid) & 0xFFFF);
    std::snprintf(pid, sizeof pid, "%04x", static_cast<unsigned>(identity.pid) & 0xFFFF);
    return {"pkexec", helperPath, vid, pid};
}

GrantResult GrantResultOf(bool started, int exitCode) {
    if (!started) return GrantResult::NoPkexec;
    if (exitCode == 0) return GrantResult::Granted;
    // Both 126 and 127 are taken as the user not getting through the prompt; other non-zero codes
    // are the helper's failure.
    if (exitCode == 126 || exitCode == 127) return GrantResult::Cancelled;
    return GrantResult::Failed;
}

std::string ManualGrantCommands(const std::string& programPath) {
    // The program prints its own rule with --udev-rule, and sudo tee writes it to /etc, where it
    // overrides the other folders. Reloading and re-triggering hidraw apply it to a keyboard that
    // is already plugged in.
    return programPath + " --udev-rule | sudo tee /etc/udev/rules.d/" + kUdevRuleFileName +
           " >/dev/null\n"
           "sudo udevadm control --reload\n"
           "sudo udevadm trigger --subsystem-match=hidraw\n";
}
