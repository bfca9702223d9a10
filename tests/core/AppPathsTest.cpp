#include "platform/AppPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>


#include "TestFiles.h"

namespace {

struct Case {
    const char* name;
    const char* xdgConfig;
    const char* xdgData;
    const char* expectConfig;  // relative to the test home
    const char* expectData;
};

TEST(AppPaths, InstalledModeFollowsXdgAndIgnoresRelativeOrUnset) {
    const Case cases[] = {
        {"set", "/x/cfg", "/x/data", "/x/cfg/kbdconf", "/x/data/kbdconf"},
        {"unset", "", "", "HOME/.config/kbdconf", "HOME/.local/share/kbdconf"},
        {"relative", "cfg", "./data", "HOME/.config/kbdconf", "HOME/.local/share/kbdconf"},
    };
    for (const Case& c : cases) {
        AppPathsInput in{"/opt/kb/bin", "/home/u", c.xdgConfig, c.xdgData, ""};
        const AppPathsLayout layout = DecideAppPaths(in);
        auto expand = [](std::string s) { return s.rfind("HOME", 0) == 0 ? "/home/u" + s.substr(4) : s; };
        EXPECT_FALSE(layout.portable) << c.name;
        EXPECT_EQ(layout.resources, "/opt/kb/share/kbdconf") << c.name;
        EXPECT_EQ(layout.config, expand(c.expectConfig)) << c.name;
        EXPECT_EQ(layout.data, expand(c.expectData)) << c.name;
        EXPECT_EQ(layout.state, "/home/u/.local/state/kbdconf") << c.name;
    }
}

TEST(AppPaths, PortableOnlyWhenTheFolderHoldsConfigAndIsWritable) {
    TempFolder dir;
    AppPathsInput in{dir.path(), "/home/u", "/x/cfg", "/x/data", "/x/state"};
    EXPECT_FALSE(DecideAppPaths(in).portable) << "no config.xml";
    WriteTextFile(dir / "config.xml", "<local/>");
    const AppPathsLayout portable = DecideAppPaths(in);
    EXPECT_TRUE(portable.portable);
    for (const std::string& f : {portable.resources, portable.config, portable.data, portable.state})
        EXPECT_EQ(f, dir.path());
    if (geteuid() != 0) {  // root may write anywhere
        chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(DecideAppPaths(in).portable) << "a read-only install tree is not portable";
        chmod(dir.path().c_str(), 0755);
    }
}

TEST(AppPaths, EnsureFolderCreatesPrivateFoldersAndRefusesFiles) {
    TempFolder dir;
    const std::string nested = dir / "a/b/kbdconf";
    ASSERT_TRUE(EnsureFolder(nested));
    struct stat st{};
    ASSERT_EQ(stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsureFolder(nested)) << "an existing folder is fine";
    WriteTextFile(dir / "file", "x");
    EXPECT_FALSE(EnsureFolder(dir / "file"));
    EXPECT_FALSE(EnsureFolder(dir / "file/kbdconf")) << "a file on the way";
    EXPECT_FALSE(EnsureFolder(""));
}

}  // namespace
