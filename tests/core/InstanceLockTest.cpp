/*
 * Checks InstanceLock, which lets only one holder of a lock file acquire it at a time, and
 * RuntimeFolder, which chooses the folder such files go in. The first test shows a second lock on
 * the same path reported as HeldElsewhere until the first lock is destroyed, a repeated Acquire by
 * the holder still answering Acquired, and a path under a missing folder giving Failed. The second
 * test sets umask(0) so that only the modes the code itself asks for count, then checks that the
 * lock file is 0600 and that the runtime folder is a 0700 directory owned by the user.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TestFiles.h"
#include "platform/ApplicationFolder.h"
#include "platform/InstanceLock.h"

TEST(InstanceLock, TheFirstHolderWinsUntilItLetsGo) {
    // mkdtemp replaces the six X's with a new folder's unique name, so runs never share a lock
    // file.
    char dir[] = "/tmp/kbdconf-lock-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/instance.lock";
    {
        InstanceLock first(path);
        EXPECT_EQ(first.Acquire(), InstanceLock::Result::Acquired);
        EXPECT_EQ(first.Acquire(), InstanceLock::Result::Acquired);  // asking again changes nothing
        InstanceLock second(path);
        EXPECT_EQ(second.Acquire(), InstanceLock::Result::HeldElsewhere);
    }
    InstanceLock later(path);
    EXPECT_EQ(later.Acquire(), InstanceLock::Result::Acquired);

    InstanceLock nowhere(std::string(dir) + "/no/such/folder/instance.lock");
    EXPECT_EQ(nowhere.Acquire(), InstanceLock::Result::Failed);
    unlink(path.c_str());
    rmdir(dir);
}

TEST(InstanceLock, LockFileAndRuntimeFolderAreTheUsersAloneEvenUnderAnOpenUmask) {
    char dir[] = "/tmp/kbdconf-lock-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/instance.lock";
    const mode_t old = umask(0);
    {
        InstanceLock lock(path);
        EXPECT_EQ(lock.Acquire(), InstanceLock::Result::Acquired);
    }
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(path.c_str());
    rmdir(dir);

    // Without XDG_RUNTIME_DIR the folder under /tmp is made owner-only, and one that others may
    // enter is closed first; an XDG_RUNTIME_DIR of another user is not used.
    const int rc = InChild([] {
        umask(0);
        unsetenv("XDG_RUNTIME_DIR");
        const std::string folder = RuntimeFolder();
        if (folder.empty()) return 2;
        // The folder is opened to everyone here, so the next RuntimeFolder call has to find it and
        // close it again before the owner-only check below.
        chmod(folder.c_str(), 0777);
        if (RuntimeFolder() != folder) return 3;
        struct stat fs {};
        if (lstat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode) ||
            (fs.st_mode & 0777) != 0700 || fs.st_uid != getuid())
            return 4;
        setenv("XDG_RUNTIME_DIR", "/", 1);  // root's, so ours only when we are root
        if (getuid() != 0 && RuntimeFolder() == "/") return 5;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}
