/*
 * Tests WriteFileAtomically, KeepFileAside and ReadFileBounded. Each failure case checks that the
 * old content survives and that the folder listing is unchanged, so no half-written file or
 * leftover temporary file remains. The writer's temporaries are named like ".macro.xml.tmp-XXXXXX"
 * beside the target, and later writes remove stale ones. FileRole decides how a link at the target
 * is treated. Cases that need another user or a private mount run through InChild, where exit code
 * 77 means the case cannot be set up and is skipped.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

namespace {

// The content each failed write must leave in place.
const std::string kOld = "<?xml version=\"1.0\"?>\n<old content=\"keep me\" />\n";

// A new file gets 0666 minus the umask. A replaced file keeps its earlier mode, here 0640. Content
// with an embedded NUL is written in full.
TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    TempFolder dir;
    const std::string path = dir / "store.xml";
    ASSERT_TRUE(WriteFileAtomically(path, "first", FileRole::Own));
    EXPECT_EQ(ReadTextFile(path), "first");
    // The umask can only be read by setting it, so it is set to 0 and put straight back; with a
    // umask of 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("second\0with nul", 15), FileRole::Own));
    EXPECT_EQ(ReadTextFile(path), std::string("second\0with nul", 15));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"store.xml"});
}

// A file the user named is found through its links, as editors do; an administrator still does
// not write through another user's link to a file that is not that user's.
TEST(AtomicFile, AFileTheUserNamedFollowsItsLinks) {
    // The owning uids of the link and of its target, and whether the write should go through the
    // link.
    struct Case {
        const char* what;
        uid_t linkOwner;
        uid_t targetOwner;
        bool followed;
    };
    const Case cases[] = {
        {"the user's own link", 0, 0, true},
        {"another user's link to that user's file", 4321, 4321, true},
        {"another user's link to root's file", 4321, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without root, files cannot be handed to uid 4321, so an ordinary user runs only the
        // first case.
        if (geteuid() != 0 && c.linkOwner != 0)
            GTEST_SKIP() << "needs root, to give files to another user";
        TempFolder dir;
        mkdir((dir / "real").c_str(), 0755);
        WriteTextFile(dir / "real/setup.xml", kOld);
        ASSERT_EQ(symlink("real/setup.xml", (dir / "setup.xml").c_str()), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown((dir / "real/setup.xml").c_str(), c.targetOwner, c.targetOwner), 0);
            ASSERT_EQ(lchown((dir / "setup.xml").c_str(), c.linkOwner, c.linkOwner), 0);
        }
        // When the link is followed it stays a link and its target gets the new content. A refusal
        // leaves errno at EPERM.
        EXPECT_EQ(WriteFileAtomically(dir / "setup.xml", "new", FileRole::NamedByUser), c.followed);
        if (!c.followed) {
            EXPECT_EQ(errno, EPERM);
        }
        struct stat st {};
        ASSERT_EQ(lstat((dir / "setup.xml").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadTextFile(dir / "real/setup.xml"), c.followed ? "new" : kOld);
        ASSERT_EQ(stat((dir / "real/setup.xml").c_str(), &st), 0);
        // As root, the target keeps the owner set by chown; otherwise it belongs to the running
        // user.
        EXPECT_EQ(st.st_uid, geteuid() == 0 ? c.targetOwner : geteuid())
            << "an administrator keeps the owner";
        EXPECT_EQ(FolderEntries(dir / "real"), std::vector<std::string>{"setup.xml"});
    }
}

// Four paths where no file can be made: a missing folder, a file used as a folder, a folder as the
// target, and an empty path. Each must fail without creating anything.
TEST(AtomicFile, FailedSaveKeepsOldFile) {
    TempFolder dir;
    WriteTextFile(dir / "file", "not a folder");
    mkdir((dir / "adir").c_str(), 0700);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"folder gone", dir / "gone/macro.xml"},
        {"folder is a file", dir / "file/macro.xml"},
        {"target is a folder", dir / "adir"},
        {"empty path", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteFileAtomically(c.path, kOld, FileRole::Own)) << c.what;
    }
    EXPECT_EQ(ReadTextFile(dir / "file"), "not a folder");
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"adir", "file"}));
    EXPECT_TRUE(FolderEntries(dir / "adir").empty());
}

// With a 4096-byte file size limit, a 100000-byte write fails and leaves the old file in place.
TEST(AtomicFile, FileSizeLimitKeepsOldFile) {
    TempFolder dir;
    const std::string path = dir / "macro.xml";
    WriteTextFile(path, kOld);
    EXPECT_TRUE(FailsUnderFileSizeLimit(
        [&] { return WriteFileAtomically(path, std::string(100000, 'x'), FileRole::Own); }, 4096));
    EXPECT_EQ(ReadTextFile(path), kOld);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"macro.xml"});
}

// Exit codes 2 to 5 tell which check failed in the child.
TEST(AtomicFile, FullDiskKeepsOldFile) {
    TempFolder dir;
    const std::string path = dir / "macro.xml";
    // A 64 KiB file system of our own, in a mount namespace that dies with the child.
    const int rc = InChild([&] {
        // Mounts are made private first, so the 64 KiB tmpfs over the test folder stays in the
        // child's namespace. The first small write fits; the 200000-byte one must fail with
        // ENOSPC.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
            return 77;
        }
        if (!WriteFileAtomically(path, kOld, FileRole::Own)) return 2;
        if (WriteFileAtomically(path, std::string(200000, 'x'), FileRole::Own) || errno != ENOSPC)
            return 3;
        if (ReadTextFile(path) != kOld) return 4;
        if (FolderEntries(dir.path()) != std::vector<std::string>{"macro.xml"}) return 5;
        return 0;
    });
    if (rc == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_EQ(rc, 0);
}

TEST(AtomicFile, NoPermissionKeepsOldFile) {
    // Neither a folder nor a file that this user may not write is changed. Root may write
    // anywhere: the child gives that up first.
    for (const mode_t folderMode : {0755, 0777}) {
        TempFolder dir;
        const std::string path = dir / "macro.xml";
        WriteTextFile(path, kOld);
        chmod(path.c_str(), 0644);
        chmod(dir.path().c_str(), folderMode);
        const int rc = InChild([&] {
            // The group is dropped before the user, because once the process is no longer root it
            // cannot change its group.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
            // If the process is still root or can still write the file, the case cannot show
            // anything and is skipped. With folder mode 0777 the folder is writable, yet the 0644
            // file must still not be replaced.
            if (geteuid() == 0 || access(path.c_str(), W_OK) == 0) return 77;
            return !WriteFileAtomically(path, "new", FileRole::Own) && errno == EACCES ? 0 : 1;
        });
        // Restores the folder mode so it can be cleaned up.
        chmod(dir.path().c_str(), 0700);
        if (rc == 77) GTEST_SKIP() << "cannot become another user";
        EXPECT_EQ(rc, 0) << folderMode;
        EXPECT_EQ(ReadTextFile(path), kOld);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"macro.xml"});
    }
}

// Only old, unlocked temporaries of the same target are removed. Here that is only the "AAAAAA"
// file, dated 1000 seconds after the epoch. The locked one, the recent one and another file's old
// temporary all stay.
TEST(AtomicFile, RemovesTempFilesOfDeadWritersOnly) {
    TempFolder dir;
    const std::string path = dir / "macro.xml";
    const std::string stale = dir / ".macro.xml.tmp-AAAAAA";
    const std::string busy = dir / ".macro.xml.tmp-BBBBBB";
    const std::string fresh = dir / ".macro.xml.tmp-CCCCCC";
    const std::string other = dir / ".store.xml.tmp-DDDDDD";
    for (const std::string& p : {stale, busy, fresh, other}) WriteTextFile(p, "half");
    const timeval old[2] = {{1000, 0}, {1000, 0}};
    for (const std::string& p : {stale, busy, other}) utimes(p.c_str(), old);
    // A live writer holds its temporary file locked.
    const int fd = open(busy.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(path, "ok", FileRole::Own));
    close(fd);
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{".macro.xml.tmp-BBBBBB", ".macro.xml.tmp-CCCCCC",
                                        ".store.xml.tmp-DDDDDD", "macro.xml"}));
}

// KeepFileAside on a missing path returns true and leaves the string untouched. For a regular file
// it leaves the original in place and writes a copy under a new name starting with path + ".bad-",
// different on each call.
TEST(AtomicFile, KeepsAFileAsideUnderNewNames) {
    TempFolder dir;
    const std::string path = dir / "macro.xml";
    std::string first, second, none = "unchanged";
    EXPECT_TRUE(KeepFileAside(path, &none));  // nothing there: nothing to keep
    EXPECT_EQ(none, "unchanged");

    WriteTextFile(path, kOld);
    ASSERT_TRUE(KeepFileAside(path, &first));
    ASSERT_TRUE(KeepFileAside(path, &second));
    EXPECT_EQ(first.rfind(path + ".bad-", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadTextFile(first), kOld);
    EXPECT_EQ(ReadTextFile(second), kOld);
    EXPECT_EQ(ReadTextFile(path), kOld);
    // A save over the original leaves the copies alone.
    ASSERT_TRUE(WriteFileAtomically(path, "new", FileRole::Own));
    EXPECT_EQ(ReadTextFile(first), kOld);

    // Whatever else stands at the name is moved aside as it is, never followed: a link keeps
    // pointing where it did, and nothing appears beside what it leads to.
    mkdir((dir / "elsewhere").c_str(), 0755);
    WriteTextFile(dir / "elsewhere/victim", kOld);
    mkfifo((dir / "pipe").c_str(), 0600);
    // Each link is moved aside as the link itself, whether its target exists, is missing or is a
    // pipe, so the name is gone afterwards and the kept link still points at the same place.
    for (const std::string& target :
         {dir / "elsewhere/victim", dir / "elsewhere/absent", dir / "pipe"}) {
        SCOPED_TRACE(target);
        unlink(path.c_str());
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        std::string kept;
        ASSERT_TRUE(KeepFileAside(path, &kept));
        EXPECT_EQ(kept.rfind(path + ".bad-", 0), 0u) << kept;
        char buffer[4096] = {};
        ASSERT_GT(readlink(kept.c_str(), buffer, sizeof buffer - 1), 0);
        EXPECT_EQ(std::string(buffer), target);
        EXPECT_FALSE(FileExists(path));
        unlink(kept.c_str());
    }
    EXPECT_EQ(FolderEntries(dir / "elsewhere"), std::vector<std::string>{"victim"});
    EXPECT_EQ(ReadTextFile(dir / "elsewhere/victim"), kOld);
}

// Read with a 100-byte limit, 101 bytes are TooLarge. A pipe, a folder and /dev/zero are Failed.
// An absent path, or one through a file, is Missing. Each result other than Ok leaves the output
// empty.
TEST(BoundedFileRead, RefusesWhatItCannotReadSafely) {
    TempFolder dir;
    WriteTextFile(dir / "small", "12345");
    WriteTextFile(dir / "big", std::string(101, 'x'));
    mkfifo((dir / "pipe").c_str(), 0600);
    mkdir((dir / "folder").c_str(), 0700);
    struct Case {
        std::string path;
        FileReadResult result;
    };
    const Case cases[] = {
        {dir / "small", FileReadResult::Ok},       {dir / "big", FileReadResult::TooLarge},
        {dir / "pipe", FileReadResult::Failed},    {dir / "folder", FileReadResult::Failed},
        {dir / "absent", FileReadResult::Missing}, {dir / "small/below", FileReadResult::Missing},
        {"/dev/zero", FileReadResult::Failed},
    };
    for (const Case& c : cases) {
        std::string data = "stale";
        EXPECT_EQ(ReadFileBounded(c.path, 100, data), c.result) << c.path;
        if (c.result != FileReadResult::Ok) {
            EXPECT_TRUE(data.empty()) << c.path;
        }
    }
    std::string data;
    // A file exactly at the limit, 5 bytes of 5, still reads Ok.
    ASSERT_EQ(ReadFileBounded(dir / "small", 5, data), FileReadResult::Ok);
    EXPECT_EQ(data, "12345");
    // A file that reports size 0 but has content is read up to the limit and no further.
    EXPECT_EQ(ReadFileBounded("/proc/self/maps", 10, data), FileReadResult::TooLarge);
}

}  // namespace
