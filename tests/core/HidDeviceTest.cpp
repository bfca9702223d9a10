/*
 * Exercises HidDevice over a fake backend and FlockDeviceGate over real lock files. HidDevice asks
 * its DeviceGate to Pass before each open and transfer, counts only full 8-byte transfers as
 * success, records why an open failed and writes open diagnostics to a stream. The gate tests use
 * a LockHolder, described as another process, to hold an exclusive flock on the gate file, then
 * measure how long Pass waits, that it gives up after its bound and fails fast afterwards, and
 * that the file ends up with mode 0600.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "FakeHidBackend.h"
#include "LockHolder.h"
#include "device/HidDevice.h"
#include "platform/linux/FlockDeviceGate.h"

namespace {

using namespace std::chrono_literals;
using namespace fakehid;

// The same vendor, product, interface 1 and collection 3 that the path tests format as
// mi_01&col03.
const DeviceIdentity kIdentity{0x1A2C, 0x9C01, 1, 3};

TEST(HidDevice, ClosedChannelSendsNothing) {
    FakeBackend backend;
    OpenGate gate;
    std::ostringstream diag;
    HidDevice device(backend, gate, diag);
    HidDevice::Report r{7, 0xFB};
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.SetFeature(r));
    EXPECT_FALSE(device.GetFeature(r));
    EXPECT_EQ(backend.traffic.sets + backend.traffic.gets, 0);
    // Each of the two transfer calls passed the gate once although nothing reached the backend.
    EXPECT_EQ(gate.passes, 2);
    device.Close();
    device.Close();  // harmless twice
    EXPECT_FALSE(device.IsOpen());
}

TEST(HidDevice, OpenReopensAndKeepsStaleHandleWhenAbsent) {
    FakeBackend backend;
    OpenGate gate;
    std::ostringstream diag;
    HidDevice device(backend, gate, diag);
    ASSERT_TRUE(device.Open(kIdentity));
    // The diagnostic line shows the handle from the fake in eight hex digits; after a failed open
    // it shows ffffffff.
    EXPECT_NE(diag.str().find("open dev: 00000101\n"), std::string::npos);
    ASSERT_TRUE(device.Open(kIdentity));  // present: the old handle is closed, a new one opened
    EXPECT_EQ(backend.traffic.opens, 2);
    EXPECT_EQ(backend.traffic.closes, 1);

    // When no matching device is found, Open returns false without closing anything, so the
    // earlier handle stays open and closes stays at 1.
    backend.present = false;
    EXPECT_FALSE(device.Open(kIdentity));
    EXPECT_TRUE(device.IsOpen()) << "an open that finds nothing keeps the handle";
    EXPECT_EQ(backend.traffic.closes, 1);

    backend.present = true;
    // Found but not openable: now the old handle is dropped and the channel ends closed.
    backend.openable = false;
    EXPECT_FALSE(device.Open(kIdentity));
    EXPECT_FALSE(device.IsOpen()) << "a failed open leaves the channel closed";
    EXPECT_NE(diag.str().find("open dev: ffffffff\n"), std::string::npos);
}

TEST(HidDevice, OpenSaysWhyItFailed) {
    FakeBackend backend;
    OpenGate gate;
    std::ostringstream diag;
    HidDevice device(backend, gate, diag);
    EXPECT_EQ(device.lastOpenError(), OpenError::None);
    backend.present = false;
    EXPECT_FALSE(device.Open(kIdentity));
    EXPECT_EQ(device.lastOpenError(), OpenError::Absent);
    backend.present = true;
    backend.openable = false;
    // Permission and busy errors get their own kinds, ENOENT counts as absent like a missing
    // device, and any other errno, even 0, is Failed; a later good open resets the error to None.
    const struct {
        int error;
        OpenError expected;
    } cases[] = {{EACCES, OpenError::NoPermission}, {EPERM, OpenError::NoPermission},
                 {EBUSY, OpenError::Busy},          {ENOENT, OpenError::Absent},
                 {EIO, OpenError::Failed},          {0, OpenError::Failed}};
    for (const auto& c : cases) {
        backend.openErrno = c.error;
        EXPECT_FALSE(device.Open(kIdentity));
        EXPECT_EQ(device.lastOpenError(), c.expected) << c.error;
    }
    backend.openable = true;
    EXPECT_TRUE(device.Open(kIdentity));
    EXPECT_EQ(device.lastOpenError(), OpenError::None);
}

TEST(HidDevice, OnlyFullEightByteTransfersSucceed) {
    FakeBackend backend;
    OpenGate gate;
    std::ostringstream diag;
    HidDevice device(backend, gate, diag);
    ASSERT_TRUE(device.Open(kIdentity));
    HidDevice::Report r{7};
    // Short, long, zero and negative byte counts all fail; only exactly 8 succeeds, and no failure
    // closes the handle.
    for (int moved : {8, 7, 9, 0, -1, 1}) {
        backend.traffic.transferResult = moved;
        EXPECT_EQ(device.SetFeature(r), moved == 8) << moved;
        EXPECT_EQ(device.GetFeature(r), moved == 8) << moved;
    }
    EXPECT_TRUE(device.IsOpen()) << "a failed transfer keeps the handle";
    device.Close();
    EXPECT_EQ(backend.traffic.closes, 1);
}

class ExpiredGate : public DeviceGate {
public:
    bool Pass() override { return false; }
};

TEST(HidDevice, ExpiredGateTransfersNothing) {
    FakeBackend backend;
    OpenGate open;
    ExpiredGate expired;
    std::ostringstream diag;
    {
        HidDevice device(backend, open, diag);
        ASSERT_TRUE(device.Open(kIdentity));
    }
    // The second device sits on a gate that never passes, so Open must not reach the backend and
    // opens stays at 1.
    HidDevice device(backend, expired, diag);
    EXPECT_FALSE(device.Open(kIdentity));
    EXPECT_EQ(backend.traffic.opens, 1);
}

// Removes any file left by an earlier run so the mode checks see the mode set when it is created
// now.
std::string GatePath(const char* name) {
    const std::string path = ::testing::TempDir() + name;
    unlink(path.c_str());
    return path;
}

// Another process takes the gate, holds it for `hold` and then lets go (or dies holding it).
std::unique_ptr<LockHolder> HoldGateInChild(const std::string& path, std::chrono::milliseconds hold,
                                            bool dieHolding) {
    int fd = -1;
    auto holder = std::make_unique<LockHolder>(
        [&] {
            // Creates the gate file if needed and takes the exclusive lock; holds() reports
            // whether this succeeded.
            fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            return flock(fd, LOCK_EX) == 0;
        },
        [&] {
            // Keeps the lock for hold, then either ends still holding it, leaving the kernel to
            // free it, or unlocks and stays alive another hold so the test can lock the file
            // meanwhile.
            std::this_thread::sleep_for(hold);
            if (dieHolding) return;  // the kernel frees the lock
            flock(fd, LOCK_UN);
            std::this_thread::sleep_for(hold);
        });
    EXPECT_TRUE(holder->holds());
    return holder;
}

TEST(FlockDeviceGate, AnotherProcessHoldingTheGateDelaysEveryAccess) {
    const std::string path = GatePath("kbdconf_gate_hold");
    FakeBackend backend;
    FlockDeviceGate gate(path, 5000ms);
    std::ostringstream diag;
    HidDevice device(backend, gate, diag);
    ASSERT_TRUE(device.Open(kIdentity));

    const auto child = HoldGateInChild(path, 300ms, false);
    const auto start = std::chrono::steady_clock::now();
    HidDevice::Report r{7};
    EXPECT_TRUE(device.SetFeature(r));
    const auto waited = std::chrono::steady_clock::now() - start;
    // SetFeature had to wait out the child's 300 ms hold; 250 ms leaves slack for timing.
    EXPECT_GE(waited, 250ms);

    // We never keep holding it: the child (still alive) can take it again at once.
    const int fd = open(path.c_str(), O_RDWR);
    // A non-blocking exclusive lock on a fresh descriptor succeeds, showing the gate let go of the
    // lock right after the transfer.
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    child->Wait();

    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Whichever side created the file, its permission bits must be 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FlockDeviceGate, HolderThatDiesFreesTheGate) {
    const std::string path = GatePath("kbdconf_gate_die");
    FlockDeviceGate gate(path, 5000ms);
    const auto child = HoldGateInChild(path, 200ms, true);
    // The child ends after 200 ms without unlocking; Pass must succeed within its 5 s bound once
    // the kernel drops that lock.
    EXPECT_TRUE(gate.Pass());
    child->Wait();
}

TEST(FlockDeviceGate, ExpiresAfterItsBoundThenFailsFastUntilFree) {
    const std::string path = GatePath("kbdconf_gate_expire");
    FlockDeviceGate gate(path, 200ms);
    const auto child = HoldGateInChild(path, 1500ms, false);
    auto start = std::chrono::steady_clock::now();
    // The first Pass waits out the 200 ms bound, with 190 ms allowed for clock slack, and fails;
    // the second fails at once, and once the holder lets go Pass succeeds again.
    EXPECT_FALSE(gate.Pass());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.Pass());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms)
        << "a stuck gate is not waited for again";
    child->Wait();
    EXPECT_TRUE(gate.Pass());
}

TEST(FlockDeviceGate, GateFileIsTheUsersAloneEvenUnderAnOpenUmask) {
    const std::string path = GatePath("kbdconf_gate_umask");
    // Under umask 0 nothing masks the creation mode, so the 0600 check shows the gate limits the
    // mode itself.
    const mode_t old = umask(0);
    FlockDeviceGate gate(path, 100ms);
    EXPECT_TRUE(gate.Pass());
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FlockDeviceGate, UnusableGateFileDoesNotBlockTheDevice) {
    // A gate file that cannot be created lets Pass through rather than blocking the device.
    FlockDeviceGate gate("/nonexistent-folder/HidDevice", 100ms);
    EXPECT_TRUE(gate.Pass());
}

}  // namespace
