/*
 * Tests how the program decides whether it may reach the keyboard. It looks for its udev rule
 * across rule folders, combines an open's error with the rule's status into one access state, maps
 * pkexec's exit codes to grant results, and runs the packaged grant helper. The helper test points
 * the helper at a temporary root through KBDCONF_UDEV_ROOT and puts a fake udevadm first on PATH,
 * so nothing outside that folder is written.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestFiles.h"
#include "device/DeviceAccess.h"
#include "device/UdevRule.h"

namespace {

// The identity checked throughout; GrantAccessCommand shows its first two numbers passed as
// lowercase four-digit hex, 1a2c and 9c01.
const DeviceIdentity kIdentity{0x1A2C, 0x9C01, -1, 3};

TEST(DeviceAccess, TheRuleIsFoundInTheFolderThatWins) {
    TempFolder root;
    // The list's order is the priority: a rule file in an earlier folder hides one of the same
    // name in a later folder.
    const std::vector<std::string> folders = {root / "etc", root / "usr/lib"};
    ASSERT_EQ(mkdir(folders[0].c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root / "usr").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folders[1].c_str(), 0755), 0);
    // Both folders exist but hold no rule file: Missing, not an error.
    EXPECT_EQ(FindUdevRule(kIdentity, folders), UdevRuleStatus::Missing);
    WriteTextFile(folders[1] + "/70-kbdconf.rules", UdevRuleText(kIdentity));
    EXPECT_EQ(FindUdevRule(kIdentity, folders), UdevRuleStatus::Installed);
    // usr/lib still holds the exact rule, but the hand-emptied copy in etc comes first in the list
    // and wins, so the status is Different.
    WriteTextFile(folders[0] + "/70-kbdconf.rules", "# emptied by hand\n");
    EXPECT_EQ(FindUdevRule(kIdentity, folders), UdevRuleStatus::Different)
        << "/etc overrides /usr/lib";
}

TEST(DeviceAccess, StatesFromTheOpenAndTheRule) {
    const struct {
        bool connected;
        OpenError error;
        UdevRuleStatus rule;
        DeviceAccess expected;
    } cases[] = {
        {true, OpenError::None, UdevRuleStatus::Missing, DeviceAccess::Open},
        {false, OpenError::Absent, UdevRuleStatus::Missing, DeviceAccess::NoKeyboard},
        {false, OpenError::None, UdevRuleStatus::Installed,
         DeviceAccess::NoKeyboard},  // stale handle
        {false, OpenError::NoPermission, UdevRuleStatus::Missing, DeviceAccess::RuleMissing},
        {false, OpenError::NoPermission, UdevRuleStatus::Different, DeviceAccess::RuleDifferent},
        {false, OpenError::NoPermission, UdevRuleStatus::Installed, DeviceAccess::RuleNotApplied},
        {false, OpenError::Busy, UdevRuleStatus::Installed, DeviceAccess::Busy},
        {false, OpenError::Failed, UdevRuleStatus::Missing, DeviceAccess::Failed},
    };
    // Connected wins whatever the rule says. An open with no error while not connected still
    // counts as no keyboard. Only NoPermission is split by the rule: Missing, Different, or
    // Installed yet not applied.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceAccessOf(c.connected, c.error, c.rule), c.expected)
            << static_cast<int>(c.error) << " " << static_cast<int>(c.rule);
}

TEST(DeviceAccess, PkexecOutcomes) {
    // 126 and 127 both count as a cancel, while any other non-zero code, such as 3, is a failure.
    // Without pkexec the result is NoPkexec even for exit code 0.
    EXPECT_EQ(GrantResultOf(false, 0), GrantResult::NoPkexec);
    EXPECT_EQ(GrantResultOf(true, 0), GrantResult::Granted);
    EXPECT_EQ(GrantResultOf(true, 126), GrantResult::Cancelled);
    EXPECT_EQ(GrantResultOf(true, 127), GrantResult::Cancelled);
    EXPECT_EQ(GrantResultOf(true, 3), GrantResult::Failed);
    EXPECT_EQ(GrantAccessCommand("/h", kIdentity),
              (std::vector<std::string>{"pkexec", "/h", "1a2c", "9c01"}));
}

// The helper that pkexec runs writes exactly the rule the program checks for, then asks udev to
// apply it; bad arguments install nothing.
TEST(DeviceAccess, TheGrantHelperInstallsOurRuleAndTriggersHidraw) {
    TempFolder root;
    ASSERT_EQ(mkdir((root / "bin").c_str(), 0755), 0);
    // The fake udevadm appends each call's arguments as one line to udevadm.log, so the test can
    // see exactly which udev commands the helper ran and in what order.
    WriteTextFile(root / "bin/udevadm",
                  "#!/bin/sh\necho \"$*\" >>\"" + (root / "udevadm.log") + "\"\n");
    chmod((root / "bin/udevadm").c_str(), 0755);
    const std::string helper =
        std::string(KBDCONF_TEST_DATA) + "/../../packaging/kbdconf-grant-access";
    // Quoted so that a temporary path with spaces stays one word in the shell command.
    const std::string env =
        "KBDCONF_UDEV_ROOT='" + root.path() + "' PATH='" + (root / "bin") + ":/usr/bin:/bin' ";
    // Uppercase hex and an argument carrying a quote are both refused with a non-zero exit, and
    // neither leaves a rule file behind.
    EXPECT_NE(std::system((env + helper + " 1A2C 9c01 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((env + helper + " '1a2c\"' 9c01 2>/dev/null").c_str()), 0);
    EXPECT_FALSE(FileExists(root / "etc/udev/rules.d/70-kbdconf.rules"));

    // The installed text must equal UdevRuleText, so FindUdevRule reports it Installed. The helper
    // then reloads udev's rules before triggering change events for hidraw devices.
    ASSERT_EQ(std::system((env + helper + " 1a2c 9c01").c_str()), 0);
    EXPECT_EQ(ReadTextFile(root / "etc/udev/rules.d/70-kbdconf.rules"), UdevRuleText(kIdentity));
    EXPECT_EQ(FindUdevRule(kIdentity, {root / "etc/udev/rules.d"}), UdevRuleStatus::Installed);
    EXPECT_EQ(ReadTextFile(root / "udevadm.log"),
              "control --reload\ntrigger --subsystem-match=hidraw --action=change\n");
    // Only the rule is left in rules.d, so no temporary file from writing it survives.
    EXPECT_EQ(FolderEntries(root / "etc/udev/rules.d"),
              std::vector<std::string>{"70-kbdconf.rules"})
        << "no temp left";
}

}  // namespace
