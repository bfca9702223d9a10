#pragma once
#include <string>
#include <vector>

#include "base/DeviceIdentity.h"
#include "device/HidDevice.h"

// Whether this computer has the rule that lets the seat's user open the keyboard.
enum class UdevRuleStatus {
    Missing,    // no 70-kbdconf.rules in any rules folder
    Installed,  // ours, with the text UdevRuleText gives for the identity
    Different,  // a 70-kbdconf.rules that is not ours (an older identity, edited by hand)
};

// The folders udev reads rules from, the one that wins first.
std::vector<std::string> UdevRuleFolders();
// The first 70-kbdconf.rules of the folders decides, as udev lets /etc override /usr/lib.
UdevRuleStatus FindUdevRule(const DeviceIdentity& identity,
                            const std::vector<std::string>& folders = UdevRuleFolders());

// What the window says about the keyboard.
enum class DeviceAccess {
    Open,            // connected
    NoKeyboard,      // nothing with the keyboard's identity is plugged in
    RuleMissing,     // plugged in, this user may not open it, and no rule of ours is installed
    RuleDifferent,   // refused, and a 70-kbdconf.rules that is not ours is in the way
    RuleNotApplied,  // plugged in, refused, though our rule is installed: not applied to it yet
    Busy,            // another program holds it
    Failed,          // any other failure
};

DeviceAccess DeviceAccessOf(bool connected, OpenError error, UdevRuleStatus rule);

// Access that can be granted (the two cases of a refused open).
inline bool CanGrantAccess(DeviceAccess access) {
    return access == DeviceAccess::RuleMissing || access == DeviceAccess::RuleDifferent ||
           access == DeviceAccess::RuleNotApplied;
}

// Granting access: one pkexec call of the helper that installs the rule into /etc/udev/rules.d,
// reloads the rules and re-triggers the hidraw nodes. The helper writes the rule for vid and pid.
std::vector<std::string> GrantAccessCommand(const std::string& helperPath,
                                            const DeviceIdentity& identity);

enum class GrantResult { Granted, NoPkexec, Cancelled, Failed };
// started: whether pkexec could be run at all. pkexec exits with 126 when the user dismissed the
// prompt (or was not authorised) and 127 when authentication failed; anything else non-zero is
// the helper's own failure.
GrantResult GrantResultOf(bool started, int exitCode);

// The commands a user runs by hand when the prompt cannot be used, one a line.
std::string ManualGrantCommands(const std::string& programPath);
