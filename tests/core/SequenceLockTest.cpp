#include "platform/SequenceLock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "TestFiles.h"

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
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        SequenceLock lock(path);
        if (!lock.Acquire(0ms)) _exit(1);
        (void)!write(ready[1], "x", 1);
        usleep(200 * 1000);
        _exit(0);  // the lock goes with the process
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    SequenceLock waiter(path);
    EXPECT_TRUE(waiter.Acquire(5000ms));
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(SequenceLock, AKilledHolderReleasesIt) {
    TempFolder dir;
    const std::string path = dir / "HidSequence";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        SequenceLock lock(path);
        if (!lock.Acquire(0ms)) _exit(1);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    SequenceLock waiter(path);
    EXPECT_FALSE(waiter.Acquire(50ms));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(waiter.Acquire(0ms));
    close(ready[0]);
    close(ready[1]);
}

TEST(SequenceLock, NoPlaceForTheLockDoesNotStopTheSequence) {
    SequenceLock nowhere("/no/such/folder/HidSequence");
    EXPECT_TRUE(nowhere.Acquire(0ms));
    SequenceLock unnamed("");
    EXPECT_TRUE(unnamed.Acquire(0ms));
    EXPECT_EQ(SequenceLockPath().substr(SequenceLockPath().rfind('/') + 1), "HidSequence");
}
