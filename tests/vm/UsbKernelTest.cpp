// Runs inside the QEMU guest after the uhid tests: the keyboard as a USB device on dummy_hcd,
// bound by usbhid, so that interface numbers, collections, the serial number, control transfers
// and a real unplug are those of the USB stack.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FakeWindow.h"
#include "Kbdctl.h"
#include "Udevadm.h"
#include "UsbGadgetKeyboard.h"
#include "VmKbdctlEnvironment.h"
#include "config/AppConfig.h"
#include "device/DeviceChangeHandler.h"
#include "device/HidDevice.h"
#include "device/KeyboardInterface.h"
#include "device/hidapi/HidapiBackend.h"
#include "emulator/EmulatedKeyboard.h"
#include "platform/linux/FlockDeviceGate.h"
#include "platform/linux/UdevDeviceWatcher.h"
#include "protocol/AssignmentCommands.h"
#include "protocol/ProfileCommands.h"
#include "protocol/ThreadPacer.h"
#include "record/RecordFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSerial = "KBD-USB-0001";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Polls `done` every 20 ms for at most `seconds`; whether it came true.
bool WaitUntil(const std::function<bool()>& done, int seconds = 10) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(seconds)) return false;
        poll(nullptr, 0, 20);
    }
    return true;
}

// A file's whole text, "" when it cannot be read.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DeviceIdentity ShippedIdentity() {
    const char* path = std::getenv("KBDCONF_VM_CONFIG");
    return AppConfig::Load(path ? path : "config.xml").identity;
}

// Real pauses, counted: how much of an upload is the protocol's own waiting.
class CountingPacer : public Pacer {
public:
    void Sleep(uint32_t ms) override {
        paused += ms;
        real.Sleep(ms);
    }
    uint64_t paused = 0;

private:
    ThreadPacer real;
};

// One gadget for the whole suite: making it costs a bind, and the firmware it plays keeps its
// memory from test to test, as a keyboard does.
class UsbKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        emulated = new EmulatedKeyboard(EmulatorLog{});
        command = emulated->OpenPath(EmulatedKeyboard::kCommandNode).release();
        gadget = new UsbGadgetKeyboard(*command, kSerial);
        problem = gadget->Create();
    }
    static void TearDownTestSuite() {
        delete gadget;
        delete command;
        delete emulated;
    }
    void SetUp() override {
        ASSERT_EQ(problem, "")
            << "the gadget could not be made (modules configfs, libcomposite, usb_f_fs, dummy_hcd)";
        identity = ShippedIdentity();
        if (!Present()) PlugAndWait();
    }

    bool Present() { return FindKeyboardInterface(backend, identity, quiet).has_value(); }
    // Binds the gadget and waits (bounded) until hidapi lists the command collection; seconds taken.
    double PlugAndWait() {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(gadget->Plug());
        while (!Present() && Clock::now() - start < std::chrono::seconds(10)) poll(nullptr, 0, 20);
        EXPECT_TRUE(Present())
            << "usbhid made no hidraw node with the command collection within 10 s";
        return Seconds(Clock::now() - start);
    }
    int FirmwareActiveProfile() {
        std::lock_guard<std::mutex> lock(gadget->mutex());
        return emulated->firmware().activeProfile();
    }
    KeyboardFirmware::Profile FirmwareProfile(int index) {
        std::lock_guard<std::mutex> lock(gadget->mutex());
        return emulated->firmware().profile(index);
    }

    static inline EmulatedKeyboard* emulated = nullptr;
    static inline HidHandle* command = nullptr;
    static inline UsbGadgetKeyboard* gadget = nullptr;
    static inline std::string problem;
    DeviceIdentity identity;
    HidapiBackend backend;
    std::ostringstream quiet;
};

// kbdctl in-process with the real backend, its files in a fresh folder.
struct Kbdctl {
    Kbdctl() {
        char folder[] = "/tmp/kbdctl-usb-XXXXXX";
        dir = mkdtemp(folder) ? folder : "/tmp";
        env = VmKbdctlEnvironment(dir, out, err);
        env.pacer = &pacer;
    }
    int operator()(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunKbdctl(args, env);
    }
    std::string dir;
    std::ostringstream out, err;
    CountingPacer pacer;
    KbdctlEnvironment env;
};

TEST_F(UsbKeyboard, EnumerationPicksTheCommandCollectionFromRealUsbData) {
    gadget->Unplug();
    while (Present()) poll(nullptr, 0, 20);
    const double seconds = PlugAndWait();
    std::printf("  figure: USB enumeration to the command collection: %.2f s\n", seconds);

    struct Case {
        const char* what;
        int interface, collection;
        const char* pathStart;  // "" when nothing is to be found
    };
    const Case cases[] = {
        {"shipped: any interface, collection 3", -1, 3,
         "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#"},
        {"fixed interface 1, collection 3", 1, 3, "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#"},
        {"interface 1, collection 1 (media keys)", 1, 1,
         "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col01#"},
        {"interface 0: the boot keyboard, one collection", 0, -1,
         "\\\\?\\hid#vid_1a2c&pid_9c01&mi_00#"},
        {"interface 0 has no collection 3", 0, 3, ""},
        {"no interface 2", 2, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceIdentity wanted = identity;
        wanted.interface = c.interface;
        wanted.subdevice = c.collection;
        const std::vector<FoundKeyboard> found = FindKeyboards(backend, wanted, quiet);
        if (!*c.pathStart) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << "one keyboard, whatever its interfaces";
        EXPECT_EQ(found[0].serial, kSerial) << "the USB serial number";
        EXPECT_EQ(found[0].devices, 1);
        EXPECT_EQ(found[0].chosen().pathText.rfind(c.pathStart, 0), 0u)
            << found[0].chosen().pathText;
        EXPECT_NE(found[0].chosen().device.find("/usb"), std::string::npos)
            << "the USB device above the node";
    }
    // Both interfaces' nodes belong to one USB device.
    DeviceIdentity any = identity;
    any.interface = any.subdevice = -1;
    const std::vector<FoundKeyboard> all = FindKeyboards(backend, any, quiet);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].interfaces.size(), 4u)
        << "interface 0, and the three collections of interface 1";
}

TEST_F(UsbKeyboard, KbdctlDrivesTheKeyboardThroughUsbhid) {
    Kbdctl run;
    ASSERT_EQ(run({"list"}), 0) << run.err.str();
    EXPECT_NE(run.out.str().find(std::string("1a2c:9c01  ") + kSerial + "  /dev/hidraw"),
              std::string::npos)
        << run.out.str();
    EXPECT_NE(run.out.str().find("&mi_01&col03#/dev/hidraw"), std::string::npos) << run.out.str();
    ASSERT_EQ(run({"--device", kSerial, "profile", "2"}), 0) << run.err.str();
    EXPECT_EQ(FirmwareActiveProfile(), 1);
    EXPECT_EQ(run({"assign", "esc", "key", "b"}), 0) << run.err.str();
    EXPECT_EQ(FirmwareProfile(1).remaps[0].owner, 0x29);

    // A 28-report upload, its time against the pauses it has to keep.
    run.pacer.paused = 0;
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(run({"assign", "F1", "chord", "1"}), 0) << run.err.str();
    const double took = Seconds(Clock::now() - start);
    EXPECT_EQ(FirmwareProfile(1).macros[0].owner, 0x3A);
    std::printf(
        "  figure: assign F1 chord (28-report upload) over usbhid: %.2f s, pauses %.2f s, ratio "
        "%.2f\n",
        took, run.pacer.paused / 1000.0, took / (run.pacer.paused / 1000.0));

    EXPECT_EQ(run({"light", "4", "--colour", "5"}), 0) << run.err.str();
    {
        std::lock_guard<std::mutex> lock(gadget->mutex());
        EXPECT_EQ(emulated->firmware().lighting(4)[0], 5);
    }
    ASSERT_EQ(run({"--json", "slots"}), 0) << run.err.str();
    EXPECT_NE(run.out.str().find("\"profile\":2,"), std::string::npos) << run.out.str();
    EXPECT_NE(run.out.str().find("\"key\":\"F1\""), std::string::npos) << run.out.str();
    RecordFile record(run.env.recordPath);
    record.Load();
    EXPECT_TRUE(record.Find({identity.vid, identity.pid, kSerial}))
        << "the record is keyed by the serial number";
    EXPECT_EQ(run({"reset", "--yes"}), 0) << run.err.str();
    EXPECT_EQ(FirmwareActiveProfile(), 0);
    EXPECT_EQ(FirmwareProfile(1).macros[0].owner, 0);
    EXPECT_EQ(FirmwareProfile(1).remaps[0].owner, 0);
}

// The cable pulled at moments of an upload: kbdctl fails with a clear status, the watcher sees
// the nodes go and come back, and on the next plug nothing is half-written.
TEST_F(UsbKeyboard, UnplugDuringAnUploadLeavesNothingHalfWritten) {
    UdevDeviceWatcher watcher;
    ASSERT_TRUE(watcher.IsValid());
    Kbdctl run;
    ASSERT_EQ(run({"profile", "1"}), 0) << run.err.str();
    struct Moment {
        const char* what;
        int afterSets;  // reports of the command taken before the cable goes
    };
    // The command's reports: the profile switch and read-back, then the 28 of the upload.
    const Moment moments[] = {{"after its first report", 1}, {"after 15", 15}, {"after 29", 29}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        gadget->UnplugAtSet(gadget->setCount() + m.afterSets);
        const int status = run({"assign", "F2", "chord", "1"});
        EXPECT_TRUE(status == 1 || status == 3) << status << " " << run.err.str();
        EXPECT_FALSE(run.err.str().empty());
        // Every node went: nothing of the keyboard is left to the watcher.
        std::vector<std::string> removed;
        const Clock::time_point start = Clock::now();
        while (Present() && Clock::now() - start < std::chrono::seconds(5)) {
            pollfd p{watcher.fd(), POLLIN, 0};
            if (poll(&p, 1, 50) > 0)
                for (const DeviceChange& c : watcher.Drain())
                    removed.push_back(c.action + " " + c.devnode);
        }
        EXPECT_FALSE(Present());
        EXPECT_EQ(run({"slots"}), 3) << "unplugged: no keyboard";
        gadget->UnplugAtSet(-1);
        PlugAndWait();
        bool added = false;
        for (const DeviceChange& c : watcher.Drain()) added = added || c.action == "add";
        EXPECT_TRUE(added) << "the watcher saw the replug";
        EXPECT_EQ(FirmwareProfile(0).macros[0].owner, 0) << "no slot claims the cut upload";
        ASSERT_EQ(run({"slots"}), 0) << run.err.str();
        EXPECT_EQ(run.out.str().find("F2  "), std::string::npos) << run.out.str();
    }
    // And the keyboard takes the whole upload afterwards.
    EXPECT_EQ(run({"assign", "F2", "chord", "1"}), 0) << run.err.str();
    EXPECT_EQ(FirmwareProfile(0).macros[0].owner, 0x3B);
}

// The project's rule, as udev reads it, on the nodes usbhid made: the rule names the keyboard's
// HID devices (bus, vendor, product), which sit under the USB interfaces, so every node of the
// keyboard is tagged, the boot keyboard's included: the rule says nothing of interfaces.
TEST_F(UsbKeyboard, TheRuleTagsTheKeyboardsUsbNodes) {
    if (access("./udevadm", X_OK) != 0)
        GTEST_SKIP() << "no udevadm in the guest (the udev package on the host)";
    const std::string ours = InstallUdevRule(identity);
    DeviceIdentity any = identity;
    any.interface = any.subdevice = -1;
    const std::vector<FoundKeyboard> found = FindKeyboards(backend, any, quiet);
    ASSERT_EQ(found.size(), 1u);
    std::set<std::string> tagged[2];  // nodes by interface
    for (const HidInterfaceInfo& info : found[0].interfaces) {
        const int interface = info.pathText.find("&mi_01") != std::string::npos ? 1 : 0;
        SCOPED_TRACE(info.pathText);
        const std::string run = UdevadmTest(info.openPath);
        EXPECT_TRUE(UdevParseErrors(run, ours).empty()) << run;
        EXPECT_NE(UdevTags(run).find(":uaccess:"), std::string::npos) << run;
        tagged[interface].insert(info.openPath);
    }
    EXPECT_EQ(tagged[0].size(), 1u) << "the boot keyboard's node";
    EXPECT_EQ(tagged[1].size(), 1u) << "one node for the three collections of interface 1";
    unlink(ours.c_str());
}

// Ends a command at a pause, as the window's keyboard worker does.
struct CommandEnded {};

// The window's rules for a device change, without a display: the watcher's events reach the
// running command at its next pause, which then asks whether the keyboard is still there (the
// same presence test as the window's) and ends the command when it is gone; the device change
// itself runs after the command (DeviceChangeHandler), and a keyboard that is back is read back.
class WorkerPacer : public Pacer {
public:
    WorkerPacer(UdevDeviceWatcher& watcher, std::function<bool()> present)
        : watcher_(watcher), present_(std::move(present)) {}
    void Sleep(uint32_t ms) override {
        if (ended)
            throw CommandEnded{};  // once ended, every later pause of the command ends it too
        real_.Sleep(ms);
        pollfd p{watcher_.fd(), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || watcher_.Drain().empty()) return;
        changes = true;
        ended = !present_();
        if (ended) throw CommandEnded{};
    }
    bool changes = false;
    bool ended = false;

private:
    UdevDeviceWatcher& watcher_;
    std::function<bool()> present_;
    ThreadPacer real_;
};

TEST_F(UsbKeyboard, TheWindowsRulesHoldThroughARealUnplug) {
    UdevDeviceWatcher watcher;
    ASSERT_TRUE(watcher.IsValid());
    FlockDeviceGate gate;
    std::ostringstream diagnostics;
    HidDevice device(backend, gate, diagnostics);
    WorkerPacer pacer(watcher, [this] { return Present(); });
    FakeWindow window;
    ProtocolContext ctx = window.Context(device, pacer);
    KeyboardState& state = window.state;
    DeviceChangeHandler handler(device, identity, diagnostics);

    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    window.profileCombo.selection = state.profileIndex_ = 2;
    SwitchProfile(ctx);
    ASSERT_EQ(FirmwareActiveProfile(), 2);

    KeyAssignment macro;
    macro[3] = 2;
    for (size_t k = 0; k < 20; ++k)
        macro.SetStep(k, {static_cast<uint8_t>(4 + k / 2), static_cast<uint8_t>(k % 2 ? 0x80 : 0)});
    const uint8_t key[] = {0x3C};  // F3
    // The cable goes after 10 reports of the image: the upload is cut at a chunk pause.
    gadget->UnplugAtSet(gadget->setCount() + 10);
    try {
        ApplyAssignment(ctx, macro, key);
    } catch (const CommandEnded&) {
    }
    EXPECT_TRUE(pacer.ended) << "the command ran to its end on a keyboard that was gone";
    pacer.ended = false;
    ASSERT_TRUE(WaitUntil([this] { return !Present(); }));
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Absent)
        << "the window says Disconnected";

    gadget->UnplugAtSet(-1);
    PlugAndWait();
    bool added = false;
    for (const DeviceChange& c : watcher.Drain()) added = added || c.action == "add";
    EXPECT_TRUE(added) << "the watcher saw the replug";
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    SwitchProfile(ctx);  // the window reads the keyboard back once it is connected
    EXPECT_EQ(FirmwareProfile(2).macros[0].owner, 0) << "no slot claims the cut upload";
    EXPECT_EQ(std::count(state.macroKeyCodes_.begin(), state.macroKeyCodes_.end(), 0x3C), 0);
    const std::vector<uint8_t>& checked = window.picture.checked;
    EXPECT_EQ(std::count(checked.begin(), checked.end(), 0x3C), 0) << "the picture shows no F3";

    // The next upload arrives whole.
    ApplyAssignment(ctx, macro, key);
    EXPECT_EQ(FirmwareProfile(2).macros[0].owner, 0x3C);
    EXPECT_EQ(FirmwareProfile(2).macros[0].image.bytes, macro.bytes);
    EXPECT_EQ(std::count(checked.begin(), checked.end(), 0x3C), 1);
}

// A keyboard that fails at the USB level in the middle of a command: kbdctl says so, nothing is
// half-written, and the record stays as it was.
TEST_F(UsbKeyboard, FaultsAtTheUsbLevelLeaveNothingHalfWrittenAndTheRecordUntouched) {
    Kbdctl run;
    ASSERT_EQ(run({"profile", "2"}), 0) << run.err.str();
    const std::string record = FileText(run.env.recordPath);
    ASSERT_FALSE(record.empty());

    struct Fault {
        const char* what;
        std::function<void()> begin, end;
        int status;
        const char* says;
    };
    // The profile switch and its read-back come first (two sets), then the image's 28 reports.
    const Fault faults[] = {
        {"GET_REPORT answered with half a report", [] { gadget->AnswerGetsShort(true); },
         [] { gadget->AnswerGetsShort(false); }, 1,
         "did not answer when its assignments were read"},
        {"SET_REPORT stalled from the image's tenth report",
         [] { gadget->StallSetsFrom(gadget->setCount() + 12); }, [] { gadget->StallSetsFrom(-1); },
         1, "transfers failed"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        f.begin();
        const int status = run({"assign", "F4", "chord", "1"});
        f.end();
        EXPECT_EQ(status, f.status) << run.err.str();
        EXPECT_NE(run.err.str().find(f.says), std::string::npos) << run.err.str();
        EXPECT_EQ(FirmwareProfile(1).macros[0].owner, 0) << "no slot claims the image";
        // The record claims nothing for the key: at most that a write of it was not confirmed.
        RecordFile file(run.env.recordPath);
        file.Load();
        const RecordedSlot* f4 =
            file.Find({identity.vid, identity.pid, kSerial})->SlotOfKey(1, 0x3D);
        EXPECT_TRUE(!f4 || f4->writing) << FileText(run.env.recordPath);
        // Once the keyboard answers again, its read-back leaves the record as it was.
        ASSERT_EQ(run({"slots"}), 0) << run.err.str();
        EXPECT_EQ(FileText(run.env.recordPath), record);
    }

    // Gone between the enumeration and the open: the backend's open comes after the cable went.
    struct UnplugBeforeOpen : HidBackend {
        HidBackend& real;
        std::function<void()> unplug;
        UnplugBeforeOpen(HidBackend& r, std::function<void()> u) : real(r), unplug(std::move(u)) {}
        std::vector<HidInterfaceInfo> Enumerate() override { return real.Enumerate(); }
        std::unique_ptr<HidHandle> OpenPath(const std::string& path) override {
            unplug();
            return real.OpenPath(path);
        }
        int LastOpenErrno() const override { return real.LastOpenErrno(); }
    };
    run.env.realBackend = [this] {
        struct Owning : UnplugBeforeOpen {
            HidapiBackend inner;
            explicit Owning(std::function<void()> u) : UnplugBeforeOpen(inner, std::move(u)) {}
        };
        return std::make_unique<Owning>([this] {
            gadget->Unplug();
            WaitUntil([this] { return !Present(); });
        });
    };
    EXPECT_EQ(run({"assign", "F4", "chord", "1"}), 3) << run.err.str();
    EXPECT_NE(run.err.str().find("No keyboard found"), std::string::npos) << run.err.str();
    EXPECT_EQ(FileText(run.env.recordPath), record) << "the record is untouched";
    PlugAndWait();
    EXPECT_EQ(FirmwareProfile(1).macros[0].owner, 0);
}

// Two keyboards of one model: told apart by their serial numbers, each with its own record; and
// two that report the same serial number (cheap firmware) are one keyboard with one record.
TEST_F(UsbKeyboard, TwoKeyboardsAreToldApartByTheirSerialNumbers) {
    constexpr const char* kSecond = "KBD-USB-0002";
    EmulatedKeyboard secondFirmware{EmulatorLog{}};
    const std::unique_ptr<HidHandle> secondCommand =
        secondFirmware.OpenPath(EmulatedKeyboard::kCommandNode);
    UsbGadgetKeyboard second(*secondCommand, kSecond, 1);
    ASSERT_EQ(second.Create(), "") << "a second gadget on dummy_udc.1 (dummy_hcd num=2)";
    const auto keyboards = [this] { return FindKeyboards(backend, identity, quiet); };
    ASSERT_TRUE(second.Plug());
    ASSERT_TRUE(WaitUntil([&] { return keyboards().size() == 2; }))
        << "the second keyboard's nodes";
    const auto secondActive = [&] {
        std::lock_guard<std::mutex> lock(second.mutex());
        return secondFirmware.firmware().activeProfile();
    };

    Kbdctl run;
    ASSERT_EQ(run({"list"}), 0) << run.err.str();
    for (const char* serial : {kSerial, kSecond})
        EXPECT_NE(run.out.str().find(std::string("1a2c:9c01  ") + serial + "  /dev/hidraw"),
                  std::string::npos)
            << run.out.str();
    EXPECT_EQ(run({"profile", "2"}), 2) << "which one?";
    EXPECT_NE(run.err.str().find("2 keyboards are connected"), std::string::npos) << run.err.str();
    EXPECT_NE(run.err.str().find(kSecond), std::string::npos) << run.err.str();

    ASSERT_EQ(run({"--device", kSerial, "profile", "1"}), 0) << run.err.str();
    ASSERT_EQ(run({"--device", kSecond, "profile", "3"}), 0) << run.err.str();
    EXPECT_EQ(secondActive(), 2);
    EXPECT_EQ(FirmwareActiveProfile(), 0) << "the first keyboard is left alone";
    const std::string firstNode =
        FindKeyboardInterface(backend, identity, quiet, kSerial)->openPath;
    ASSERT_EQ(run({"--device", firstNode, "profile", "2"}), 0) << run.err.str();
    EXPECT_EQ(FirmwareActiveProfile(), 1);
    EXPECT_EQ(secondActive(), 2);
    RecordFile records(run.env.recordPath);
    records.Load();
    EXPECT_EQ(records.Find({identity.vid, identity.pid, kSerial})->activeProfile, 1);
    EXPECT_EQ(records.Find({identity.vid, identity.pid, kSecond})->activeProfile, 2);

    // The same serial number on both.
    ASSERT_TRUE(second.Unplug());
    ASSERT_TRUE(WaitUntil([&] { return keyboards().size() == 1; }));
    ASSERT_TRUE(second.SetSerial(kSerial));
    ASSERT_TRUE(second.Plug());
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<FoundKeyboard> found = keyboards();
        return found.size() == 1 && found[0].devices == 2;
    })) << "one keyboard of two devices";
    ASSERT_EQ(run({"--verbose", "list"}), 0) << run.err.str();
    EXPECT_NE((run.out.str() + run.err.str())
                  .find(std::string("2 keyboards report the serial number ") + kSerial),
              std::string::npos)
        << run.out.str() << run.err.str();
    ASSERT_EQ(run({"--verbose", "profile", "3"}), 0) << "no choice to make: " << run.err.str();
    EXPECT_NE(run.err.str().find("treated as one keyboard, with one record"), std::string::npos)
        << run.err.str();
    RecordFile after(run.env.recordPath);
    after.Load();
    EXPECT_EQ(after.Find({identity.vid, identity.pid, kSerial})->activeProfile, 2)
        << "one record for both";
    ASSERT_TRUE(second.Unplug());
    ASSERT_TRUE(WaitUntil([&] { return keyboards().size() == 1 && keyboards()[0].devices == 1; }));
}

}  // namespace
