// Runs inside the QEMU guest after the uhid tests: the keyboard as a USB device on dummy_hcd,
// bound by usbhid, so that interface numbers, collections, the serial number, control transfers
// and a real unplug are those of the USB stack.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "UsbGadgetKeyboard.h"
#include "VmKbdctlEnvironment.h"
#include "app/AppConfig.h"
#include "cli/Kbdctl.h"
#include "device/KeyboardInterface.h"
#include "device/hidapi/HidapiBackend.h"
#include "emulator/EmulatedKeyboard.h"
#include "platform/linux/UdevDeviceWatcher.h"
#include "protocol/ThreadPacer.h"
#include "record/RecordFile.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSerial = "KBD-USB-0001";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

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
        ASSERT_EQ(problem, "") << "the gadget could not be made (modules configfs, libcomposite, usb_f_fs, dummy_hcd)";
        identity = ShippedIdentity();
        if (!Present()) PlugAndWait();
    }

    bool Present() { return FindKeyboardInterface(backend, identity, quiet).has_value(); }
    // Binds the gadget and waits (bounded) until hidapi lists the command collection; seconds taken.
    double PlugAndWait() {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(gadget->Plug());
        while (!Present() && Clock::now() - start < std::chrono::seconds(10))
            poll(nullptr, 0, 20);
        EXPECT_TRUE(Present()) << "usbhid made no hidraw node with the command collection within 10 s";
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
        {"shipped: any interface, collection 3", -1, 3, "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#"},
        {"fixed interface 1, collection 3", 1, 3, "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col03#"},
        {"interface 1, collection 1 (media keys)", 1, 1, "\\\\?\\hid#vid_1a2c&pid_9c01&mi_01&col01#"},
        {"interface 0: the boot keyboard, one collection", 0, -1, "\\\\?\\hid#vid_1a2c&pid_9c01&mi_00#"},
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
        EXPECT_EQ(found[0].chosen().pathText.rfind(c.pathStart, 0), 0u) << found[0].chosen().pathText;
        EXPECT_NE(found[0].chosen().device.find("/usb"), std::string::npos) << "the USB device above the node";
    }
    // Both interfaces' nodes belong to one USB device.
    DeviceIdentity any = identity;
    any.interface = any.subdevice = -1;
    const std::vector<FoundKeyboard> all = FindKeyboards(backend, any, quiet);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].interfaces.size(), 4u) << "interface 0, and the three collections of interface 1";
}

TEST_F(UsbKeyboard, KbdctlDrivesTheKeyboardThroughUsbhid) {
    Kbdctl run;
    ASSERT_EQ(run({"list"}), 0) << run.err.str();
    EXPECT_NE(run.out.str().find(std::string("1a2c:9c01  ") + kSerial + "  /dev/hidraw"), std::string::npos)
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
    std::printf("  figure: assign F1 chord (28-report upload) over usbhid: %.2f s, pauses %.2f s, ratio %.2f\n", took,
                run.pacer.paused / 1000.0, took / (run.pacer.paused / 1000.0));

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
    EXPECT_TRUE(record.Find({identity.vid, identity.pid, kSerial})) << "the record is keyed by the serial number";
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
                for (const DeviceChange& c : watcher.Drain()) removed.push_back(c.action + " " + c.devnode);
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

}  // namespace
