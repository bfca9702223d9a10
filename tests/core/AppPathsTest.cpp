/*
 * Tests how the program decides where its resources, configuration, data and state live.
 * DecideAppPaths turns an AppPathsInput (executable folder, home and the XDG values) into an
 * AppPathsLayout. app_paths_testing::Override installs a layout that later lookups such as
 * ResourceFolder, MacroLibrary::DefaultPath and AppConfig::PathOf then follow. The namespace tests
 * call the decision directly. The InstalledMode fixture saves the current layout, points the XDG
 * variables into a temporary folder, overrides the layout and puts it back in TearDown, so saves
 * in its tests stay inside that folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "TestFiles.h"
#include "config/AppConfig.h"
#include "config/RememberedLanguage.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLibrary.h"
#include "platform/AppPaths.h"

namespace {

// One row of the installed-mode table: the XDG values fed in and the config and data folders
// expected, where a leading "HOME" stands for the test home "/home/u".
struct Case {
    const char* name;
    const char* xdgConfig;
    const char* xdgData;
    const char* expectConfig;  // relative to the test home
    const char* expectData;
};

// In installed mode resources sit in share/kbdconf beside the executable's bin folder, so
// "/opt/kb/bin" gives "/opt/kb/share/kbdconf". A relative XDG value is treated like an unset one
// and falls back to the default under home.
TEST(AppPaths, InstalledModeFollowsXdgAndIgnoresRelativeOrUnset) {
    const Case cases[] = {
        {"set", "/x/cfg", "/x/data", "/x/cfg/kbdconf", "/x/data/kbdconf"},
        {"unset", "", "", "HOME/.config/kbdconf", "HOME/.local/share/kbdconf"},
        {"relative", "cfg", "./data", "HOME/.config/kbdconf", "HOME/.local/share/kbdconf"},
    };
    for (const Case& c : cases) {
        // The last field is left empty here, and state still lands at the default
        // "/home/u/.local/state/kbdconf" checked below.
        AppPathsInput in{"/opt/kb/bin", "/home/u", c.xdgConfig, c.xdgData, ""};
        const AppPathsLayout layout = DecideAppPaths(in);
        // Replaces a leading "HOME" (four characters) with the test home, so
        // "HOME/.config/kbdconf" becomes "/home/u/.config/kbdconf"; absolute expectations such as
        // "/x/cfg/kbdconf" pass through unchanged.
        auto expand = [](std::string s) {
            return s.rfind("HOME", 0) == 0 ? "/home/u" + s.substr(4) : s;
        };
        EXPECT_FALSE(layout.portable) << c.name;
        EXPECT_EQ(layout.resources, "/opt/kb/share/kbdconf") << c.name;
        EXPECT_EQ(layout.config, expand(c.expectConfig)) << c.name;
        EXPECT_EQ(layout.data, expand(c.expectData)) << c.name;
        EXPECT_EQ(layout.state, "/home/u/.local/state/kbdconf") << c.name;
    }
}

// Portable mode needs both a config.xml in the executable's folder and write access to that
// folder; then all four folders are that folder itself, with no kbdconf subfolder added.
TEST(AppPaths, PortableOnlyWhenTheFolderHoldsConfigAndIsWritable) {
    TempFolder dir;
    AppPathsInput in{dir.path(), "/home/u", "/x/cfg", "/x/data", "/x/state"};
    EXPECT_FALSE(DecideAppPaths(in).portable) << "no config.xml";
    WriteTextFile(dir / "config.xml", "<local/>");
    const AppPathsLayout portable = DecideAppPaths(in);
    EXPECT_TRUE(portable.portable);
    for (const std::string& f :
         {portable.resources, portable.config, portable.data, portable.state})
        EXPECT_EQ(f, dir.path());
    // Mode 0555 makes the folder read-only, so the decision falls back to the XDG folders while
    // resources are still read from beside the executable.
    if (geteuid() != 0) {  // root may write anywhere
        chmod(dir.path().c_str(), 0555);
        const AppPathsLayout readOnly = DecideAppPaths(in);
        EXPECT_FALSE(readOnly.portable) << "a read-only folder is not portable";
        EXPECT_EQ(readOnly.resources, dir.path()) << "its resources stay where they are";
        EXPECT_EQ(readOnly.data, "/x/data/kbdconf");
        // Write permission is given back so the folder can be emptied again.
        chmod(dir.path().c_str(), 0755);
    }
}

// EnsureFolder creates every missing parent, gives the new folder mode 0700 and accepts a folder
// that already exists. It fails when the path is a file, when a file stands on the way, or when
// the path is empty.
TEST(AppPaths, EnsureFolderCreatesPrivateFoldersAndRefusesFiles) {
    TempFolder dir;
    const std::string nested = dir / "a/b/kbdconf";
    ASSERT_TRUE(EnsureFolder(nested));
    struct stat st {};
    ASSERT_EQ(stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsureFolder(nested)) << "an existing folder is fine";
    WriteTextFile(dir / "file", "x");
    EXPECT_FALSE(EnsureFolder(dir / "file"));
    EXPECT_FALSE(EnsureFolder(dir / "file/kbdconf")) << "a file on the way";
    EXPECT_FALSE(EnsureFolder(""));
}

}  // namespace

// The program's files in installed mode, with the XDG variables pointing into a test folder.
class InstalledMode : public ::testing::Test {
protected:
    // Serves as the parent of the XDG folders and of the fake executable tree "usr/bin".
    TempFolder home;
    void SetUp() override {
        // The layout in force before the test, kept so TearDown can restore it for later tests.
        saved_ = DecideAppPaths(CurrentAppPathsInput());
        setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        // The input is read after setenv, so the test's XDG folders are part of it; reading it
        // earlier would keep the real ones.
        AppPathsInput in = CurrentAppPathsInput();
        in.exeFolder = home / "usr/bin";  // no config.xml: installed
        app_paths_testing::Override(DecideAppPaths(in));
    }
    // Unsets the two variables and reinstalls the saved layout, so later tests see the paths they
    // started with.
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        app_paths_testing::Override(saved_);
    }

private:
    AppPathsLayout saved_;
};

TEST_F(InstalledMode, FilesGoToTheXdgFoldersCreatedPrivate) {
    ASSERT_FALSE(IsPortableMode());
    EXPECT_EQ(ResourceFolder(), home / "usr/share/kbdconf");
    EXPECT_EQ(MacroLibrary::DefaultPath(), home / "data/kbdconf/macro.xml");
    EXPECT_EQ(AssignmentDialogState::DefaultPath(), home / "cfg/kbdconf/store.xml");

    MacroLibrary library(MacroLibrary::DefaultPath());
    library.AddGroup("g");
    ASSERT_TRUE(library.Save());
    ASSERT_TRUE(AssignmentDialogState(AssignmentDialogState::DefaultPath()).Save());
    for (const std::string& folder : {home / "data/kbdconf", home / "cfg/kbdconf"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(FileExists(home / "data/kbdconf/macro.xml"));
    EXPECT_FALSE(FileExists(home / "usr")) << "nothing beside the executable";

    RememberedLanguage language(RememberedLanguage::DefaultPath());
    // An empty optional means no language has been remembered yet; after Save(true) the same file
    // loads as true.
    EXPECT_FALSE(language.Load());
    ASSERT_TRUE(language.Save(true));
    EXPECT_EQ(language.Load(), std::optional<bool>(true));
}

// Until the user has a config.xml of their own, the shipped one from the resource folder is used.
// Once one exists it is chosen even when it does not parse, and loading it then gives the
// defaults.
TEST_F(InstalledMode, TheUsersConfigWinsEvenBrokenElseTheShippedOne) {
    EXPECT_EQ(AppConfig::PathOf("config.xml"), home / "usr/share/kbdconf/config.xml");
    ASSERT_TRUE(EnsureFolder(home / "cfg/kbdconf"));
    WriteTextFile(home / "cfg/kbdconf/config.xml", "<local language=\"cn\"");  // broken
    EXPECT_EQ(AppConfig::PathOf("config.xml"), home / "cfg/kbdconf/config.xml");
    EXPECT_FALSE(AppConfig::Load(AppConfig::PathOf("config.xml")).isChinese)
        << "broken gives the defaults";
}

// FolderSaveProblem describes why a folder cannot take saves. With "data" a regular file the text
// names that blocking path followed by " is a file", even though the folder asked about is
// data/kbdconf below it. It gives an empty text for a folder that can still be created and "is not
// writable" for a read-only one.
TEST_F(InstalledMode, AFolderThatIsAFileOrUnwritableIsReportedAndLosesNothing) {
    WriteTextFile(home / "data", "not a folder");
    EXPECT_EQ(FolderSaveProblem(UserDataFolder()), home / "data is a file");
    MacroLibrary library(MacroLibrary::DefaultPath());
    library.AddGroup("g");
    // The save fails, and the file in the way keeps its content.
    EXPECT_FALSE(library.Save());
    EXPECT_EQ(ReadTextFile(home / "data"), "not a folder");
    EXPECT_EQ(FolderSaveProblem(UserConfigFolder()), "") << "creatable";

    ASSERT_TRUE(EnsureFolder(UserConfigFolder()));
    WriteTextFile(home / "cfg/kbdconf/store.xml", "kept");
    // Mode 0500 takes write permission away; the checks run only for a non-root user, since root
    // ignores it.
    chmod((home / "cfg/kbdconf").c_str(), 0500);
    if (geteuid() != 0) {
        EXPECT_EQ(FolderSaveProblem(UserConfigFolder()), "is not writable");
        EXPECT_FALSE(AssignmentDialogState(AssignmentDialogState::DefaultPath()).Save());
        EXPECT_EQ(ReadTextFile(home / "cfg/kbdconf/store.xml"), "kept");
    }
    chmod((home / "cfg/kbdconf").c_str(), 0700);
}
