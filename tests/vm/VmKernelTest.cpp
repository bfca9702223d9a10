// Runs inside the QEMU guest: the real hidapi backend, hidraw, the kernel's feature-report path
// and its uevents, against the emulated keyboard's firmware model bridged in through uhid.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "Kbdctl.h"
#include "ProtocolFakes.h"
#include "Udevadm.h"
#include "UhidKeyboard.h"
#include "VmKbdctlEnvironment.h"
#include "config/AppConfig.h"
#include "device/DeviceChangeHandler.h"
#include "device/HidDevice.h"
#include "device/KeyboardInterface.h"
#include "device/UdevRule.h"
#include "device/hidapi/HidapiBackend.h"
#include "emulator/EmulatedKeyboard.h"
#include "platform/linux/FlockDeviceGate.h"
#include "platform/linux/UdevDeviceWatcher.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/FactoryReset.h"
#include "protocol/LightingCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ThreadPacer.h"

namespace {

using namespace protocol_fakes;
using Bytes = std::vector<uint8_t>;

// The shipped configuration, copied into the guest.
DeviceIdentity ShippedIdentity() {
    // When KBDCONF_VM_CONFIG is set it names the config to load; otherwise config.xml is resolved
    // against the current directory. VmKbdctlEnvironment picks the same file, so the tests and
    // kbdctl agree on the identity. Only the identity part of the loaded config is kept.
    const char* path = std::getenv("KBDCONF_VM_CONFIG");
    return AppConfig::Load(path ? path : "config.xml").identity;
}

// Waits (bounded) for the watcher to announce `action`; returns its node, "" on time-out.
std::string AwaitChange(UdevDeviceWatcher& watcher, const std::string& action,
                        std::vector<std::string>& seen) {
    // The five-second deadline bounds the whole wait, not each poll. The 100 ms poll timeout lets
    // the loop re-check the clock even when no uevent ever arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{watcher.fd(), POLLIN, 0};
        // A timeout (0) and an error (negative, such as an interrupted call) are treated alike:
        // the loop simply waits again until the deadline.
        if (poll(&p, 1, 100) <= 0) continue;
        // Every drained change is logged in seen, whatever its action, so a failing test can print
        // what the watcher actually heard. The first change with the wanted action returns its
        // node at once.
        for (const DeviceChange& change : watcher.Drain()) {
            seen.push_back(change.action + " " + change.devnode);
            if (change.action == action) return change.devnode;
        }
    }
    // The empty string is the time-out signal; Plug and the tests assert on it.
    return "";
}

// The guest runs everything as root, for whom file modes mean nothing. While this lives, the
// process lacks the capabilities that override them, as a user's program would.
class WithoutFileAccessOverride {
public:
    // ok_ records only whether the capabilities were dropped. The destructor restores them without
    // checking the result.
    WithoutFileAccessOverride() { ok_ = Change(false); }
    ~WithoutFileAccessOverride() { Change(true); }
    bool ok() const { return ok_; }

private:
    // Calls the raw capget and capset syscalls; pid 0 in the header means the calling thread.
    // Version 3 splits the capability bits over two 32-bit words, hence two data entries. Both
    // capabilities used here are below 32, so only data[0] changes, and data[1] is written back as
    // it was read.
    static bool Change(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) != 0) return false;
        const uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        // Turning the bits off clears them from the effective set but leaves them permitted, which
        // is what lets the destructor bring them back. Turning them on restores only bits that are
        // still permitted, so it never adds a capability the process did not have.
        data[0].effective =
            on ? data[0].effective | (data[0].permitted & bits) : data[0].effective & ~bits;
        return syscall(SYS_capset, &header, data) == 0;
    }
    bool ok_;
};

// The program's device stack as the main window builds it (real backend, gate and pauses), with
// the window's widgets replaced by the protocol tests' fakes, against the emulated keyboard
// plugged in through uhid.
class RealKernel : public ::testing::Test, protected FakeWindow {
protected:
    // An ASSERT failing here aborts the test before its body runs. The watcher is checked first
    // because Plug relies on it to learn the new node.
    void SetUp() override {
        ASSERT_TRUE(watcher.IsValid()) << "no kernel uevent source";
        ASSERT_EQ(watcher.source(), "kernel") << "the guest runs no udev daemon";
        ASSERT_TRUE(commandInterface) << "the emulated keyboard has no command interface";
        // Bridges the emulated firmware's command interface into the kernel through uhid. Creating
        // the kernel device is left to Plug.
        keyboard = std::make_unique<UhidKeyboard>(*commandInterface);
        ASSERT_TRUE(keyboard->IsValid()) << "no /dev/uhid";
        // The shipped identity is the one FindKeyboardInterface, DeviceChangeHandler and the udev
        // rule tests match against.
        identity = ShippedIdentity();
        Plug();
        // The fake combos call back into the window's own handlers with the shared context, so
        // changing a fake selection runs the same code the real widgets would.
        profileCombo.onChange = [this] { OnProfileSelectionChanged(ctx); };
        ledModeCombo.onChange = [this] { OnLedModeChanged(ctx); };
    }

    // Creating the uhid device makes the kernel publish a hidraw node. The path from its add
    // uevent becomes node, which every later chmod, enumeration check and udevadm run uses.
    void Plug() {
        ASSERT_TRUE(keyboard->Create());
        node = AwaitChange(watcher, "add", seen);
        ASSERT_FALSE(node.empty()) << "the watcher saw no hidraw add";
    }
    void Unplug() {
        ASSERT_TRUE(keyboard->Destroy());
        // The remove must name the node the add gave, which ties both uevents to this one device.
        ASSERT_EQ(AwaitChange(watcher, "remove", seen), node) << "the watcher saw no hidraw remove";
    }

    // What the bridged firmware holds, read under the bridge's lock.
    KeyboardFirmware::Profile FirmwareProfile(int index) {
        // Kernel requests are served against the emulated firmware while the bridge's mutex is
        // held, so the test reads under the same mutex to avoid racing a transfer in progress.
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        return emulated.firmware().profile(index);
    }
    int FirmwareActiveProfile() {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        return emulated.firmware().activeProfile();
    }

    UdevDeviceWatcher watcher;  // before the keyboard, so that it hears the first add
    EmulatedKeyboard emulated{EmulatorLog{}};
    // Declaration order matters: emulated is built first, so OpenPath is called on a constructed
    // object.
    std::unique_ptr<HidHandle> commandInterface = emulated.OpenPath(EmulatedKeyboard::kCommandNode);
    std::unique_ptr<UhidKeyboard> keyboard;
    DeviceIdentity identity;
    std::string node;
    std::vector<std::string> seen;

    HidapiBackend backend;
    FlockDeviceGate gate;
    std::ostringstream diagnostics;
    // device takes backend, gate and diagnostics by reference, so they are declared above it. ctx
    // likewise needs device and pacer to exist first.
    HidDevice device{backend, gate, diagnostics};
    ThreadPacer pacer;
    ProtocolContext ctx = Context(device, pacer);
};

// Each hidraw node shows up once per top-level collection, with Windows-style path text numbered
// col01 to col03. The shipped identity must choose the third collection, and subdevice 1 must
// choose the first.
TEST_F(RealKernel, EnumerationWritesOnePathPerCollectionAndPicksTheVendorOne) {
    std::vector<std::string> texts;
    // Only entries for this test's node are kept, so other hidraw devices in the guest cannot
    // change the list.
    for (const HidInterfaceInfo& info : backend.Enumerate())
        if (info.openPath == node) texts.push_back(info.pathText);
    const std::vector<std::string> expected = {
        "\\\\?\\hid#vid_1a2c&pid_9c01&col01#" + node,
        "\\\\?\\hid#vid_1a2c&pid_9c01&col02#" + node,
        "\\\\?\\hid#vid_1a2c&pid_9c01&col03#" + node,
    };
    EXPECT_EQ(texts, expected) << "no &mi_: a uhid device has no USB interface";

    const std::optional<HidInterfaceInfo> found =
        FindKeyboardInterface(backend, identity, diagnostics);
    ASSERT_TRUE(found) << "the shipped identity finds nothing";
    EXPECT_EQ(found->pathText, expected[2]);
    EXPECT_EQ(found->openPath, node);
    // Copies the shipped identity and changes only the subdevice, so a different match can come
    // only from that field.
    DeviceIdentity typingKeys = identity;
    typingKeys.subdevice = 1;
    const std::optional<HidInterfaceInfo> typing =
        FindKeyboardInterface(backend, typingKeys, diagnostics);
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->pathText, expected[0]);
    // Setting interface 0 must make the search fail: 0 is matched as a real interface number, and
    // the uhid collections carry no interface.
    typingKeys.interface = 0;
    EXPECT_FALSE(FindKeyboardInterface(backend, typingKeys, diagnostics))
        << "interface 0 is not 'none'";
}

TEST_F(RealKernel, FeatureReportsCrossTheKernelWhole) {
    ASSERT_TRUE(device.Open(identity));
    // An 8-byte feature report with report id 7 first. The test expects it to leave firmware
    // profile index 2 active.
    const HidDevice::Report select{7, 0xFC, 3, 0, 0, 0, 0, 0};
    ASSERT_TRUE(device.SetFeature(select));
    // SetReports logs every set report the bridge received, so a count of one shows the call made
    // exactly one transfer.
    const std::vector<Bytes> arrived = keyboard->SetReports();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], Bytes(select.begin(), select.end())) << "all 8 bytes, report id first";
    EXPECT_EQ(FirmwareActiveProfile(), 2);

    {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        // Presets an owner straight in the firmware, so the read that follows has a known nonzero
        // byte to return.
        emulated.firmware().profile(2).macros[0].owner = 0x3A;
    }
    // The short initializer zero-fills the rest of the 8-byte report.
    ASSERT_TRUE(device.SetFeature({7, 0xFB, 1}));
    // Only the report id is set; GetFeature overwrites the rest. The expected answer carries the
    // preset owner 0x3A at byte 2.
    HidDevice::Report answer{7};
    ASSERT_TRUE(device.GetFeature(answer));
    EXPECT_EQ(answer, (HidDevice::Report{7, 0, 0x3A, 0, 0, 0, 0, 0}))
        << "first part of the slot answer";
    // One GetFeature must reach the bridge as exactly one get-report request.
    EXPECT_EQ(keyboard->GetReportCount(), 1);
}

TEST_F(RealKernel, TransfersTheDeviceAnswersWithAnErrorFail) {
    ASSERT_TRUE(device.Open(identity));
    // The bridge fails exactly the next set report, so the firmware stays on its initial profile
    // index 0.
    emulated.RefuseNextSets(1);
    EXPECT_FALSE(device.SetFeature({7, 0xFC, 2}));
    EXPECT_EQ(FirmwareActiveProfile(), 0);
    HidDevice::Report otherReport{2};  // the keyboard has no feature report 2
    EXPECT_FALSE(device.GetFeature(otherReport));
    EXPECT_TRUE(device.IsOpen()) << "a failed transfer keeps the handle";
    // The very same report now succeeds on the same handle, which shows the earlier failure left
    // the device usable.
    EXPECT_TRUE(device.SetFeature({7, 0xFC, 2}));
    EXPECT_EQ(FirmwareActiveProfile(), 1);
}

TEST_F(RealKernel, ProfileSwitchReadsBackTheSlotOwners) {
    {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        emulated.firmware().profile(1).macros[2].owner = 0x29;
        // Remap entries are {owner, target} pairs. The read-back below expects 0x04 and 0xE0, the
        // owners, at slots 4 and 11.
        emulated.firmware().profile(1).remaps[4] = {0x04, 0x05};
        emulated.firmware().profile(1).remaps[11] = {0xE0, 0x06};
    }
    ASSERT_TRUE(device.Open(identity));
    // The fake combo and the window state are both set to index 1, as they would be after a user
    // picked that profile.
    profileCombo.selection = 1;
    state.profileIndex_ = 1;
    SwitchProfile(ctx);
    EXPECT_EQ(FirmwareActiveProfile(), 1);
    EXPECT_EQ(state.macroKeyCodes_, (std::array<uint8_t, 12>{0, 0, 0x29}));
    EXPECT_EQ(state.remapKeyCodes_,
              (std::array<uint8_t, 12>{0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0xE0}));
    // Going by this expectation, checked lists macro owners before remap owners, each in slot
    // order.
    EXPECT_EQ(picture.checked, (std::vector<uint8_t>{0x29, 0x04, 0xE0}));
}

TEST_F(RealKernel, RemapMacroUploadAndFactoryResetReachTheFirmware) {
    ASSERT_TRUE(device.Open(identity));
    profileCombo.selection = 2;
    state.profileIndex_ = 2;
    SwitchProfile(ctx);

    // Remap: key 0x29 sends B (0x05).
    KeyAssignment remap;
    remap[2] = 0x05;
    const uint8_t remapKey[] = {0x29};
    ApplyAssignment(ctx, remap, remapKey);
    // Profile 2 holds no remaps beforehand, and the expectation places this one in slot 0.
    EXPECT_EQ(FirmwareProfile(2).remaps[0].owner, 0x29);
    EXPECT_EQ(FirmwareProfile(2).remaps[0].target, 0x05);
    EXPECT_EQ(state.remapKeyCodes_[0], 0x29);

    // A macro of 82 steps fills every byte position of the 28 reports; one refused report on the
    // way is retried.
    KeyAssignment macro;
    macro[3] = 2;
    // Each pair of steps shares a key code that starts at 4, and every odd step sets the 0x80 bit.
    // For example, k=0 gives {4, 0x21}, k=1 gives {4, 0xA1}, and k=81 gives {44, 0xA1}.
    for (size_t k = 0; k < KeyAssignment::kMaxSteps; ++k)
        macro.SetStep(
            k, {static_cast<uint8_t>(4 + k / 2), static_cast<uint8_t>((k % 2 ? 0x80 : 0) | 0x21)});
    // Sets logged before the upload are counted, so the upload's own reports can be indexed from
    // setsBefore.
    const size_t setsBefore = keyboard->SetReports().size();
    emulated.RefuseNextSets(1);
    const uint8_t macroKey[] = {0x3A};
    ApplyAssignment(ctx, macro, macroKey);
    const KeyboardFirmware::Profile held = FirmwareProfile(2);
    EXPECT_EQ(held.macros[0].owner, 0x3A);
    // Comparing the whole byte image proves the refused report was sent again rather than lost.
    EXPECT_EQ(held.macros[0].image.bytes, macro.bytes) << "the image arrived whole";
    EXPECT_EQ(held.macros[0].image[0], 3);
    EXPECT_EQ(held.macros[0].image[1], 1);
    const std::vector<Bytes> sets = keyboard->SetReports();
    const size_t uploadReports = 28 + 1;  // one refused and sent again
    ASSERT_GE(sets.size(), setsBefore + uploadReports);
    // The upload's first report carries 0xF1 at byte 1.
    EXPECT_EQ(sets[setsBefore][1], 0xF1);
    // The last report of the upload holds id 7, a zero byte, then image bytes 162 to 167.
    EXPECT_EQ(sets[setsBefore + uploadReports - 1], (Bytes{7, 0, macro[162], macro[163], macro[164],
                                                           macro[165], macro[166], macro[167]}));
    EXPECT_EQ(state.macroKeyCodes_[0], 0x3A);
    // As in the profile-switch test, the macro owner comes before the remap owner.
    EXPECT_EQ(picture.checked, (std::vector<uint8_t>{0x3A, 0x29}));

    // Factory reset: every slot of every profile free, profile 1 active, the read-back empty.
    {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        // A macro in another profile is preset so the check below shows the reset clears profiles
        // beyond the one the window shows.
        emulated.firmware().profile(0).macros[5].owner = 0x10;
    }
    // A nonzero LED mode is selected so the lighting check below shows the reset sends mode 0, not
    // the selected mode.
    ledModeCombo.selection = 4;
    RestoreFactorySettings(ctx);
    // Index 0 is "profile 1" as the user counts, just as kbdctl's "profile 3" selects index 2.
    EXPECT_EQ(FirmwareActiveProfile(), 0);
    for (int p = 0; p < kProfileCount; ++p) {
        const KeyboardFirmware::Profile after = FirmwareProfile(p);
        for (int s = 0; s < kSlotCount; ++s) {
            EXPECT_EQ(after.macros[s].owner, 0) << "profile " << p << " macro slot " << s;
            EXPECT_EQ(after.remaps[s].owner, 0) << "profile " << p << " remap slot " << s;
        }
    }
    {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        EXPECT_EQ(emulated.firmware().lighting(0), InitialLightingRecord(0)) << "mode 0 sent again";
    }
    EXPECT_EQ(state.macroKeyCodes_, (std::array<uint8_t, 12>{}));
    EXPECT_EQ(state.remapKeyCodes_, (std::array<uint8_t, 12>{}));
    EXPECT_TRUE(picture.checked.empty());
}

TEST_F(RealKernel, APresentKeyboardThatCannotBeOpenedIsOpenFailed) {
    DeviceChangeHandler handler(device, identity, diagnostics);
    // A first Connected is required so that a handle exists for the next change to drop.
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    // Mode 0 locks out everyone except holders of the override capabilities, which the guard below
    // removes.
    ASSERT_EQ(chmod(node.c_str(), 0), 0);
    {
        WithoutFileAccessOverride user;
        ASSERT_TRUE(user.ok());
        EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::OpenFailed);
        EXPECT_EQ(device.lastOpenError(), OpenError::NoPermission)
            << "the kernel's EACCES, as the window tells it";
        EXPECT_FALSE(device.IsOpen()) << "the old handle was dropped before the open was tried";
        // A second message fails the same way, so the outcome is recomputed on each change rather
        // than latched.
        EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::OpenFailed) << "on every message";
    }
    // Read and write for the owner are enough again once the guard has ended and root has its
    // capabilities back.
    ASSERT_EQ(chmod(node.c_str(), 0600), 0);
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    EXPECT_TRUE(device.SetFeature({7, 0xFC, 2}));
    EXPECT_EQ(FirmwareActiveProfile(), 1);
}

// kbdctl with the real hidapi backend against the uhid keyboard: what each command reports is
// what the firmware then holds.
TEST_F(RealKernel, KbdctlDrivesTheKeyboardThroughHidraw) {
    char folder[] = "/tmp/kbdctl-XXXXXX";
    // mkdtemp replaces the X's in folder in place and returns null on failure. The files kbdctl
    // writes are placed in this directory.
    ASSERT_TRUE(mkdtemp(folder));
    const std::string dir = folder;
    std::ostringstream out, err;
    KbdctlEnvironment env = VmKbdctlEnvironment(dir, out, err);
    // Both streams are cleared first, so each find below searches only the output of the command
    // just run.
    auto run = [&](std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunKbdctl(args, env);
    };

    EXPECT_EQ(run({"--json", "list"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"node\":\"" + node + "\",\"access\":\"ok\""), std::string::npos)
        << out.str();
    // kbdctl counts profiles from 1, so "3" makes firmware index 2 active.
    EXPECT_EQ(run({"profile", "3"}), 0) << err.str();
    EXPECT_EQ(FirmwareActiveProfile(), 2);
    // Going by the firmware checks, esc is key 0x29 and b is 0x05.
    EXPECT_EQ(run({"assign", "esc", "key", "b"}), 0) << err.str();
    EXPECT_EQ(FirmwareProfile(2).remaps[0].owner, 0x29);
    EXPECT_EQ(FirmwareProfile(2).remaps[0].target, 0x05);
    // F1 lands as macro owner 0x3A.
    EXPECT_EQ(run({"assign", "F1", "chord", "1"}), 0) << err.str();  // a 28-report upload
    EXPECT_EQ(FirmwareProfile(2).macros[0].owner, 0x3A);
    EXPECT_EQ(run({"--json", "slots"}), 0) << err.str();
    EXPECT_NE(out.str().find("\"profile\":3,"), std::string::npos) << out.str();
    EXPECT_EQ(run({"clear", "esc"}), 0) << err.str();
    EXPECT_EQ(FirmwareProfile(2).remaps[0].owner, 0);
    // The colour option ends up in the first byte of lighting record 4.
    EXPECT_EQ(run({"light", "4", "--colour", "5"}), 0) << err.str();
    {
        std::lock_guard<std::mutex> lock(keyboard->mutex());
        EXPECT_EQ(emulated.firmware().lighting(4)[0], 5);
    }
    EXPECT_EQ(run({"reset", "--yes"}), 0) << err.str();
    EXPECT_EQ(FirmwareActiveProfile(), 0);
    EXPECT_EQ(FirmwareProfile(2).macros[0].owner, 0);

    // A node the user may not open: status 4, and the message names the rule.
    ASSERT_EQ(chmod(node.c_str(), 0), 0);
    {
        WithoutFileAccessOverride user;
        ASSERT_TRUE(user.ok());
        // Exit status 4 means the node is present but could not be opened.
        EXPECT_EQ(run({"profile", "2"}), 4);
        EXPECT_NE(err.str().find("70-kbdconf.rules"), std::string::npos) << err.str();
    }
    ASSERT_EQ(chmod(node.c_str(), 0600), 0);
    Unplug();
    // With no keyboard present, kbdctl exits with status 3.
    EXPECT_EQ(run({"slots"}), 3);
    // Plugs the keyboard back so the fixture ends with the device present, as it began.
    Plug();
}

TEST_F(RealKernel, UnplugAndReplugAreSeenAndTheChannelReopens) {
    DeviceChangeHandler handler(device, identity, diagnostics);
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    ASSERT_TRUE(device.SetFeature({7, 0xFC, 2}));

    Unplug();
    // Absent leaves the stale handle open. Transfers on it fail, and the firmware stays at index 1
    // from the set made before the unplug.
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Absent);
    EXPECT_TRUE(device.IsOpen()) << "the stale handle stays";
    EXPECT_FALSE(device.SetFeature({7, 0xFC, 3})) << "a transfer on the stale handle fails";
    HidDevice::Report r{7};
    EXPECT_FALSE(device.GetFeature(r));
    EXPECT_EQ(FirmwareActiveProfile(), 1);

    Plug();
    // After the replug the handler opens the keyboard's new node, and transfers work again.
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    EXPECT_TRUE(device.SetFeature({7, 0xFC, 3}));
    EXPECT_EQ(FirmwareActiveProfile(), 2);

    // Another device of the same maker comes and goes: each message reopens the keyboard.
    UhidKeyboard other(*commandInterface, 0x9C02);
    ASSERT_TRUE(other.Create());
    const std::string otherNode = AwaitChange(watcher, "add", seen);
    ASSERT_FALSE(otherNode.empty());
    EXPECT_NE(otherNode, node);
    // Both the other device's add and its remove answer Connected: each message reopens the
    // keyboard, which the set and check below confirm.
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    ASSERT_TRUE(other.Destroy());
    EXPECT_EQ(AwaitChange(watcher, "remove", seen), otherNode);
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    EXPECT_TRUE(device.SetFeature({7, 0xFC, 1}));
    EXPECT_EQ(FirmwareActiveProfile(), 0);

    // Prints the watcher log so the guest's output shows which uevents arrived, in order.
    for (const std::string& s : seen) std::printf("  watcher: %s\n", s.c_str());
}

// ---- the access rule, as udev itself reads it

TEST_F(RealKernel, TheRuleGivesTheSeatAccessToTheKeyboardOnly) {
    // Looks for udevadm only as an executable in the current directory.
    if (access("./udevadm", X_OK) != 0)
        GTEST_SKIP() << "no udevadm in the guest (the udev package on the host)";
    // Returns the path of the rule file it wrote. Parse errors are matched per file against that
    // path, and the file is unlinked at the end.
    const std::string ours = InstallUdevRule(identity);

    const std::string keyboardRun = UdevadmTest(node);
    EXPECT_TRUE(UdevParseErrors(keyboardRun, ours).empty()) << keyboardRun;
    // Tags are delimited by colons, so searching for ":uaccess:" matches the whole tag and not a
    // longer tag that contains it.
    EXPECT_NE(UdevTags(keyboardRun).find(":uaccess:"), std::string::npos) << keyboardRun;

    // Another device with another identity on the same kind of bus gets nothing.
    UhidKeyboard other(*commandInterface, 0x9C02);
    ASSERT_TRUE(other.Create());
    const std::string otherNode = AwaitChange(watcher, "add", seen);
    ASSERT_FALSE(otherNode.empty());
    const std::string otherRun = UdevadmTest(otherNode);
    // Searched without colons, so no tag containing uaccess is allowed on the other device.
    EXPECT_EQ(UdevTags(otherRun).find("uaccess"), std::string::npos) << otherRun;
    ASSERT_TRUE(other.Destroy());

    // A rule file that does not parse is caught from the output.
    const std::string broken = "/etc/udev/rules.d/71-kbdconf-broken.rules";
    // Written so that udev reports parse errors for this file, as the next expectation requires.
    WriteUdevRule(broken, "SUBSYSTEM==\"hidraw\", KERNEL=\"hidraw*\" TAG+=\n");
    const std::string brokenRun = UdevadmTest(node);
    EXPECT_FALSE(UdevParseErrors(brokenRun, broken).empty()) << brokenRun;
    // Errors are attributed per rule file, so the broken file must not make the installed rule
    // look broken.
    EXPECT_TRUE(UdevParseErrors(brokenRun, ours).empty()) << brokenRun;
    // Both files are removed so later udevadm runs see neither rule.
    unlink(broken.c_str());
    unlink(ours.c_str());
}

}  // namespace
