#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "FakeHidBackend.h"
#include "TestFiles.h"
#include "device/DeviceChangeHandler.h"
#include "platform/linux/UdevDeviceWatcher.h"

namespace {

using namespace fakehid;

// In one write(), as the kernel's id maps want it.
bool WriteWhole(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// An empty /run of this process's own, in a mount namespace of its own (in a user namespace of its
// own where it may not make one otherwise). For a child: it stays so for the rest of the process.
bool PrivateRun() {
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Root inside, this user outside, so that files can be made.
        WriteWhole("/proc/self/setgroups", "deny");
        if (!WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/run", "tmpfs", 0, nullptr) == 0;
}

const DeviceIdentity kIdentity{0x1A2C, 0x9C01, 1, 3};

class DeviceChangeHandlerTest : public ::testing::Test {
protected:
    FakeBackend backend;
    OpenGate gate;
    std::ostringstream diag;
    HidDevice device{backend, gate, diag};
    DeviceChangeHandler handler{device, kIdentity, diag};
};

struct Step {
    bool present;
    bool openable;
    DeviceChangeOutcome outcome;
    bool openAfter;
};

// One channel through plug, unplug and a refusing keyboard, as successive messages see it.
TEST_F(DeviceChangeHandlerTest, OutcomesFollowPresenceAndOpen) {
    const Step steps[] = {
        {false, true, DeviceChangeOutcome::Absent, false},      // nothing plugged in yet
        {true, true, DeviceChangeOutcome::Connected, true},     // plugged in
        {true, true, DeviceChangeOutcome::Connected, true},     // another device came: reopened
        {false, true, DeviceChangeOutcome::Absent, true},       // unplugged: stale handle kept
        {true, false, DeviceChangeOutcome::OpenFailed, false},  // back, but refuses to open
        {true, false, DeviceChangeOutcome::OpenFailed, false},  // again on every message
        {true, true, DeviceChangeOutcome::Connected, true},
    };
    int step = 0;
    for (const Step& s : steps) {
        backend.present = s.present;
        backend.openable = s.openable;
        EXPECT_EQ(handler.OnDeviceChange(), s.outcome) << "step " << step;
        EXPECT_EQ(device.IsOpen(), s.openAfter) << "step " << step;
        ++step;
    }
    EXPECT_EQ(backend.traffic.opens, 3);
    EXPECT_EQ(backend.traffic.closes, 2)
        << "the reopen and the refused open each drop the old handle";
}

TEST_F(DeviceChangeHandlerTest, StaleHandleFailsTransfersUntilReopened) {
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);

    backend.present = false;
    backend.traffic.transferResult = -1;  // the node is gone behind the handle
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Absent);
    HidDevice::Report r{7};
    EXPECT_FALSE(device.SetFeature(r));

    backend.present = true;
    backend.traffic.transferResult = 8;
    ASSERT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    EXPECT_TRUE(device.SetFeature(r));
}

TEST_F(DeviceChangeHandlerTest, PresenceTestSkipsTheGate) {
    backend.present = false;
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Absent);
    EXPECT_EQ(gate.passes, 0);
    backend.present = true;
    EXPECT_EQ(handler.OnDeviceChange(), DeviceChangeOutcome::Connected);
    EXPECT_EQ(gate.passes, 1) << "only Open passes the gate";
}

TEST_F(DeviceChangeHandlerTest, OtherIdentityIsAbsent) {
    DeviceChangeHandler other(device, DeviceIdentity{0x1A2C, 0x9C01, 1, 2}, diag);
    EXPECT_EQ(other.OnDeviceChange(), DeviceChangeOutcome::Absent);
    EXPECT_EQ(backend.traffic.opens, 0);
}

// This machine has no hotplug to provoke; the events themselves are proven in the VM test.
TEST(UdevDeviceWatcher, QuietWatcherDrainsNothingAndStaysQuiet) {
    for (const char* source : {"kernel", "udev"}) {
        UdevDeviceWatcher watcher(source);
        if (!watcher.IsValid()) {
            std::printf("no %s netlink source in this sandbox\n", source);
            continue;
        }
        EXPECT_EQ(watcher.source(), source);
        ASSERT_GE(watcher.fd(), 0);
        EXPECT_TRUE(watcher.Drain().empty()) << source;
        pollfd p{watcher.fd(), POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 0), 0) << source << ": nothing pending after a drain";
        EXPECT_TRUE(watcher.Drain().empty()) << source << ": a second drain must not block";
    }
}

// Whether a udev daemon runs is told by its control socket in /run/udev. Each case builds its own
// /run in a child with a private mount namespace, so that neither depends on this machine.
TEST(UdevDeviceWatcher, FollowsUdevWhereADaemonRunsElseTheKernel) {
    const struct {
        const char* what;
        bool controlSocket;
        const char* source;
    } cases[] = {
        {"no udev daemon", false, "kernel"},
        {"a udev daemon", true, "udev"},
    };
    for (const auto& c : cases) {
        const int rc = InChild([&] {
            if (!PrivateRun()) return 77;
            if (c.controlSocket &&
                (mkdir("/run/udev", 0755) != 0 || !WriteWhole("/run/udev/control", "")))
                return 2;
            return UdevDeviceWatcher().source() == c.source ? 0 : 1;
        });
        if (rc == 77) GTEST_SKIP() << "no private mount namespace in this sandbox";
        EXPECT_EQ(rc, 0) << c.what << ": the watcher does not listen to " << c.source;
    }
}

}  // namespace
