// Every file the program writes, under every way a save can go wrong: the old file stays
// byte-identical, the save says it failed, and no temporary file survives the next start.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include "KbdctlFixture.h"
#include "TestFiles.h"
#include "config/RememberedLanguage.h"
#include "emulator/EmulatorMemory.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLibrary.h"
#include "platform/AtomicFile.h"
#include "record/RecordKeeper.h"
#include "record/SetupFile.h"

namespace {

MacroLibrary SampleLibrary(const std::string& path) {
    MacroLibrary lib(path);
    lib.AddGroup("Fire");
    lib.Group(0)->AddEvent(4, 0, "A", 120);
    lib.Group(0)->AddEvent(4, 1, "A", 0);
    return lib;
}

// One kind of file the program saves: its name, a save of changed content that reports success,
// and a file-size limit that this new content does not fit in.
struct SavedFile {
    const char* name;
    std::function<bool(const std::string& path)> saveChanged;
    rlim_t tooSmall;
};

void PrintTo(const SavedFile& f, std::ostream* os) { *os << f.name; }

const SavedFile kFiles[] = {
    {"macro.xml",
     [](const std::string& path) {
         MacroLibrary lib = SampleLibrary(path);
         lib.AddGroup(std::string(20000, 'n'));
         return lib.Save();
     },
     4096},
    {"store.xml",
     [](const std::string& path) {
         AssignmentDialogState state;
         state.path = path;
         state.repeat = 77;
         return state.Save();
     },
     64},
    // An export goes through the same writer to whatever file the user picks.
    {"exported.mcr",
     [](const std::string& path) {
         MacroLibrary lib = SampleLibrary("");
         lib.AddGroup(std::string(20000, 'e'));
         return lib.SaveMacroFile(path, FileRole::NamedByUser);
     },
     4096},
};

std::string OldContent(const SavedFile& f, const std::string& path) {
    if (std::string(f.name) == "store.xml") {
        AssignmentDialogState state;
        state.path = path;
        state.delay = 33;
        EXPECT_TRUE(state.Save());
    } else {
        EXPECT_TRUE(SampleLibrary(path).SaveMacroFile(path, FileRole::NamedByUser));
    }
    return ReadTextFile(path);
}

class DataSafety : public ::testing::TestWithParam<SavedFile> {
protected:
    TempFolder dir;
    std::string path = dir / GetParam().name;
    std::string old = OldContent(GetParam(), path);

    void ExpectOldFileAlone() {
        EXPECT_EQ(ReadTextFile(path), old);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{GetParam().name});
    }
};

TEST_P(DataSafety, FullDisk) {
    // The file-size limit cuts the write short the way a full disk does.
    EXPECT_TRUE(
        FailsUnderFileSizeLimit([&] { return GetParam().saveChanged(path); }, GetParam().tooSmall));
    ExpectOldFileAlone();
}

TEST_P(DataSafety, ReadOnlyFolder) {
    // The file itself is writable; only the folder is not, so it cannot be replaced atomically.
    chmod(path.c_str(), 0666);
    chmod(dir.path().c_str(), 0555);
    const int rc = InChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
        if (geteuid() == 0 || access(dir.path().c_str(), W_OK) == 0) return 77;
        return GetParam().saveChanged(path) ? 1 : 0;
    });
    chmod(dir.path().c_str(), 0700);
    if (rc == 77) GTEST_SKIP() << "cannot become another user";
    EXPECT_EQ(rc, 0) << "a save into a read-only folder reported success";
    chmod(path.c_str(), 0644);
    ExpectOldFileAlone();
}

TEST_P(DataSafety, KilledBetweenWritingAndReplacing) {
    const int rc = InChild([&] {
        atomic_file_testing::beforeReplace = [](const char*) { raise(SIGKILL); };
        GetParam().saveChanged(path);
        return 0;
    });
    ASSERT_EQ(rc, 128 + SIGKILL);
    EXPECT_EQ(ReadTextFile(path), old);
    const std::vector<std::string> left = FolderEntries(dir.path());
    ASSERT_EQ(left.size(), 2u) << "the dead writer's temporary file";
    const std::string temp = dir / (left[0] == GetParam().name ? left[1] : left[0]);
    EXPECT_EQ(temp.rfind(dir / ("." + std::string(GetParam().name) + ".tmp-"), 0), 0u) << temp;

    // The next start comes later than the crash.
    const timeval earlier[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimes(temp.c_str(), earlier);
    RemoveStaleTempFiles(path);
    ExpectOldFileAlone();

    // And a later save over it simply works.
    EXPECT_TRUE(GetParam().saveChanged(path));
    EXPECT_NE(ReadTextFile(path), old);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{GetParam().name});
}

INSTANTIATE_TEST_SUITE_P(Files, DataSafety, ::testing::ValuesIn(kFiles), [](const auto& test) {
    std::string name = test.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(DataSafety, SweepKeepsWhatIsNotAStaleTempFileOfThatFile) {
    TempFolder dir;
    const std::string path = dir / "macro.xml";
    WriteTextFile(path, "<group />");
    const std::vector<std::string> kept = {".macro.xml.tmp-young", ".macro.xmlx.tmp-other",
                                           ".store.xml.tmp-other", "macro.xml",
                                           "macro.xml.bad-20261211-040000"};
    for (const std::string& name : kept) {
        if (name != "macro.xml") WriteTextFile(dir / name, "x");
    }
    const timeval earlier[2] = {{1000, 0}, {1000, 0}};
    for (const char* name : {".macro.xmlx.tmp-other", ".store.xml.tmp-other"})
        utimes((dir / name).c_str(), earlier);
    WriteTextFile(dir / ".macro.xml.tmp-stale", "x");
    utimes((dir / ".macro.xml.tmp-stale").c_str(), earlier);
    RemoveStaleTempFiles(path);
    EXPECT_EQ(FolderEntries(dir.path()), kept);
    RemoveStaleTempFiles(dir / "no-such-folder/macro.xml");  // harmless
}

// The program's own files, each saved by the code that saves it in the program. A symbolic link at
// the file's name was not made by the program and may lead anywhere (as root, to a file of root's
// or another user's): the link itself is replaced, in its folder, and what it led to stays as it
// was. The new file belongs to whoever owned the link, as a user's file saved by root stays theirs.
struct OwnFileSave {
    const char* name;
    std::function<void(const std::string& path)> save;
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

const OwnFileSave kOwnFiles[] = {
    {"record.xml",
     [](const std::string& path) {
         RecordFile file(path);
         file.For(KeyboardId{0x1A2C, 0x9C01, ""}).ledMode = 2;
         EXPECT_TRUE(file.Save());
     }},
    {"macro.xml", [](const std::string& path) { EXPECT_TRUE(SampleLibrary(path).Save()); }},
    {"store.xml",
     [](const std::string& path) {
         AssignmentDialogState state;
         state.path = path;
         EXPECT_TRUE(state.Save());
     }},
    {"language", [](const std::string& path) { EXPECT_TRUE(RememberedLanguage(path).Save(true)); }},
    {"setup-before-reset.xml",
     [](const std::string& path) {
         KeyboardState state;
         RecordKeeper keeper(FolderOf(path) + "/record.xml", KeyboardId{0x1A2C, 0x9C01, ""}, state);
         keeper.record().ledMode = 2;
         keeper.FactoryResetSent();
     }},
    {"keyboard-memory",
     [](const std::string& path) { EXPECT_TRUE(EmulatorMemory::Save(path, KeyboardFirmware())); }},
};

constexpr uid_t kOtherUser = 4321;

uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

TEST(OwnFiles, ALinkAtAnOwnFileIsReplacedNeverFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    struct LinkCase {
        const char* what;
        const char*
            target;  // relative to the test folder; "own/" is the folder the file belongs in
        std::function<void(const std::string& target)> make;
        mode_t type;  // what the target must still be afterwards (0: nothing)
    };
    const std::string old = "<?xml version=\"1.0\"?>\n<old content=\"keep me\" />\n";
    const LinkCase cases[] = {
        {"a link to a file outside the folder", "elsewhere/victim",
         [&](const std::string& t) { WriteTextFile(t, old); }, S_IFREG},
        {"a link to another user's file", "own/victim",
         [&](const std::string& t) {
             WriteTextFile(t, old);
             ASSERT_EQ(chown(t.c_str(), kOtherUser, kOtherUser), 0);
         },
         S_IFREG},
        {"a dangling link", "elsewhere/absent", [](const std::string&) {}, 0},
        {"a link to a FIFO", "elsewhere/pipe",
         [](const std::string& t) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }, S_IFIFO},
    };
    for (const OwnFileSave& file : kOwnFiles) {
        for (const LinkCase& c : cases) {
            SCOPED_TRACE(std::string(file.name) + " as " + c.what);
            TempFolder dir;
            mkdir((dir / "own").c_str(), 0755);
            mkdir((dir / "elsewhere").c_str(), 0755);
            const std::string path = dir / ("own/" + std::string(file.name));
            const std::string target = dir / c.target;
            c.make(target);
            // Planted by the user who owns the folder.
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
            ASSERT_EQ(lchown(path.c_str(), kOtherUser, kOtherUser), 0);
            const std::vector<std::string> elsewhere = FolderEntries(dir / "elsewhere");
            const uid_t targetOwner = OwnerOf(target);

            file.save(path);

            EXPECT_EQ(TypeOf(path), static_cast<mode_t>(S_IFREG))
                << "the link is replaced by the file";
            EXPECT_FALSE(ReadTextFile(path).empty());
            EXPECT_EQ(OwnerOf(path), kOtherUser);
            EXPECT_EQ(TypeOf(target), c.type);
            if (c.type == S_IFREG) {
                EXPECT_EQ(ReadTextFile(target), old);
                EXPECT_EQ(OwnerOf(target), targetOwner);
            }
            EXPECT_EQ(FolderEntries(dir / "elsewhere"), elsewhere);
            for (const std::string& name : FolderEntries(dir / "own"))
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
}

// The emulated keyboard's lock beside its memory file is opened, not saved: a link there is
// refused, and the keyboard says so, rather than creating or locking a file elsewhere.
TEST(OwnFiles, TheEmulatedKeyboardsLockIsNeverFollowed) {
    TempFolder dir;
    mkdir((dir / "elsewhere").c_str(), 0755);
    WriteTextFile(dir / "elsewhere/victim", "keep me");
    const std::string lock = dir / "keyboard-memory.lock";
    for (const char* target : {"elsewhere/victim", "elsewhere/absent"}) {
        SCOPED_TRACE(target);
        unlink(lock.c_str());
        ASSERT_EQ(symlink((dir / target).c_str(), lock.c_str()), 0);
        testing::internal::CaptureStderr();
        { EmulatedKeyboard keyboard(EmulatorLog(), dir / "keyboard-memory"); }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("cannot lock " + lock + " (it is a symbolic link)"), std::string::npos)
            << said;
        EXPECT_EQ(TypeOf(lock), static_cast<mode_t>(S_IFLNK));
        EXPECT_EQ(FolderEntries(dir / "elsewhere"), std::vector<std::string>{"victim"});
        EXPECT_EQ(ReadTextFile(dir / "elsewhere/victim"), "keep me");
    }
}

// A record that cannot be read whole is kept aside in its own folder under a name that the message
// gives, whatever stands at its name: the thing itself is moved, never what a link leads to.
TEST_F(KbdctlTest, AnUnreadableRecordIsKeptAsideInItsFolderAndNamed) {
    const std::string record = dir / "record.xml";
    const std::string elsewhere = dir / "elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    const std::string damaged = "<record><keyboard";
    struct Case {
        const char* what;
        std::function<void()> make;
        mode_t kept;  // what the kept-aside name holds
    };
    const Case cases[] = {
        {"a FIFO", [&] { mkfifo(record.c_str(), 0600); }, S_IFIFO},
        {"a folder", [&] { mkdir(record.c_str(), 0700); }, S_IFDIR},
        {"a link to a damaged file elsewhere",
         [&] {
             WriteTextFile(elsewhere + "/victim", damaged);
             symlink((elsewhere + "/victim").c_str(), record.c_str());
         },
         S_IFLNK},
        {"a link to a FIFO elsewhere",
         [&] {
             mkfifo((elsewhere + "/pipe").c_str(), 0600);
             symlink((elsewhere + "/pipe").c_str(), record.c_str());
         },
         S_IFLNK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> before = FolderEntries(elsewhere);
        const KbdctlResult r = Run({"--demo", "slots"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string said = "and the file was kept as ";
        const size_t at = r.err.find(said + record + ".bad-");
        ASSERT_NE(at, std::string::npos) << r.err;
        const size_t from = at + said.size();
        const std::string kept = r.err.substr(from, r.err.find(".\n", from) - from);
        EXPECT_EQ(TypeOf(kept), c.kept) << kept;
        EXPECT_EQ(FolderEntries(elsewhere), before);
        if (FileExists(elsewhere + "/victim")) {
            EXPECT_EQ(ReadTextFile(elsewhere + "/victim"), damaged);
        }
        EXPECT_NE(TypeOf(record), static_cast<mode_t>(S_IFLNK));
        for (const std::string& name : FolderEntries(dir.path()))
            if (name.rfind("record.xml", 0) == 0) std::filesystem::remove_all(dir / name);
        for (const std::string& name : FolderEntries(elsewhere))
            unlink((elsewhere + "/" + name).c_str());
    }
}

// A setup file the user names is written where its link leads, as editors do.
TEST_F(KbdctlTest, ASetupFileTheUserNamesFollowsItsLink) {
    mkdir((dir / "elsewhere").c_str(), 0755);
    WriteTextFile(dir / "elsewhere/setup.xml", "old");
    ASSERT_EQ(symlink("elsewhere/setup.xml", (dir / "setup.xml").c_str()), 0);
    const KbdctlResult r = Run({"--demo", "save", dir / "setup.xml"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TypeOf(dir / "setup.xml"), static_cast<mode_t>(S_IFLNK));
    EXPECT_NE(ReadTextFile(dir / "elsewhere/setup.xml").find("<kbdsetup"), std::string::npos);
}

}  // namespace
