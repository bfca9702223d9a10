#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "LockHolder.h"
#include "TestFiles.h"
#include "platform/SequenceLock.h"

using namespace std::chrono_literals;

TEST(SequenceLock, ExclusiveBetweenHoldersUntilReleased) {
    TempFolder dir;
    const std::string path = dir / "HidSequence";
    SequenceLock first(path), second(path);
    ASSERT_TRUE(first.Acquire(0ms));
    EXPECT_TRUE(first.Acquire(0ms));  // asking again while holding changes nothing

    // Another process waits out its bound and gets nothing.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(InChild([&] { return SequenceLock(path).Acquire(150ms) ? 1 : 0; }), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_FALSE(second.Acquire(20ms));  // so does a second object in this process

    first.Release();
    EXPECT_TRUE(second.Acquire(0ms));
    second.Release();
    {
        SequenceLock scoped(path);
        ASSERT_TRUE(scoped.Acquire(0ms));
    }  // the destructor lets go
    EXPECT_TRUE(first.Acquire(0ms));
}

TEST(SequenceLock, AWaiterGetsTheLockWhenTheHolderLetsGoWithinTheBound) {
    TempFolder dir;
    const std::string path = dir / "HidSequence";
    // Made in the child, so that nothing of this process shares its lock; it goes with the child
    // after 200 ms.
    std::optional<SequenceLock> lock;
    LockHolder holder([&] { return lock.emplace(path).Acquire(0ms); }, [] { usleep(200 * 1000); });
    ASSERT_TRUE(holder.holds());
    SequenceLock waiter(path);
    EXPECT_TRUE(waiter.Acquire(5000ms));
}

TEST(SequenceLock, AKilledHolderReleasesIt) {
    TempFolder dir;
    const std::string path = dir / "HidSequence";
    std::optional<SequenceLock> lock;
    LockHolder holder([&] { return lock.emplace(path).Acquire(0ms); });
    ASSERT_TRUE(holder.holds());
    SequenceLock waiter(path);
    EXPECT_FALSE(waiter.Acquire(50ms));
    holder.Kill();
    EXPECT_TRUE(waiter.Acquire(0ms));
}

TEST(SequenceLock, NoPlaceForTheLockDoesNotStopTheSequence) {
    SequenceLock nowhere("/no/such/folder/HidSequence");
    EXPECT_TRUE(nowhere.Acquire(0ms));
    SequenceLock unnamed("");
    EXPECT_TRUE(unnamed.Acquire(0ms));
    EXPECT_EQ(SequenceLockPath().substr(SequenceLockPath().rfind('/') + 1), "HidSequence");
}
