// The built program as a user starts it: exit codes and messages of whole processes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "GuiTestSupport.h"

namespace {

// The binary built in KBDCONF_BIN_DIR; every test starts it directly unless it needs a copy with
// spoilt neighbours.
const QString kProgram = QStringLiteral(KBDCONF_BIN_DIR "/kbdconf");

// Display variables are removed so no run reaches the caller's screen, and KBDCONF_EMULATOR_LOG is
// removed so a value set in the calling shell does not carry over. With offscreen false nothing at
// all is left for the program to show a window on. XDG_RUNTIME_DIR is the test's own temporary
// folder, so the socket a running copy makes there is seen only by this test.
QProcessEnvironment Environment(const QString& runtimeDir, bool offscreen = true) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("KBDCONF_EMULATOR_LOG");
    if (offscreen)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    return env;
}

// exitCode stays -1 for a crash or a killed run, and finished is false when the run hit its time
// limit.
struct ProgramRun {
    int exitCode = -1;
    QString errors;
    bool finished = false;
};

ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env, int timeoutMs = 20000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun r;
    // On timeout the process is killed and waited for, so the QProcess is never destroyed while
    // its child still runs.
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    // A crashed or killed process gives -1, so it can never pass as the expected exit code 1 or 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A copy of the program in a folder of its own, so its neighbours can be spoilt.
QString InstallCopy(const QString& dir) {
    // Only the binary and config.xml are copied, so the copy has no uires folder; the "no uires"
    // case therefore needs no spoiling.
    const QString copy = dir + "/kbdconf";
    QFile::copy(kProgram, copy);
    QFile::copy(KBDCONF_BIN_DIR "/config.xml", dir + "/config.xml");
    return copy;
}

}  // namespace

// With no display variable and no offscreen platform, the program must end with 1 and explain why.
TEST(Program, WithoutADisplayServerItSaysSoAndEnds) {
    QTemporaryDir runtime;
    const ProgramRun r = RunProgram(kProgram, {"--demo"}, Environment(runtime.path(), false));
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("no display server")) << r.errors.toStdString();
}

TEST(Program, ADisplayThatNobodyServesIsReportedToo) {
    QTemporaryDir runtime;
    QProcessEnvironment env = Environment(runtime.path(), false);
    // A display number that the test assumes no server answers on, so the connection attempt
    // fails.
    env.insert("DISPLAY", ":987");
    const ProgramRun r = RunProgram(kProgram, {"--demo"}, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("no display server answers on DISPLAY=:987"))
        << r.errors.toStdString();
}

TEST(Program, AMissingOrBrokenResourceFolderEndsWithAClearMessage) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> spoil;
        const char* expected;
    };
    // Each case spoils a fresh copy in its own way and names the word its error message must
    // contain.
    const Case cases[] = {
        {"no uires", [](const QString&) {}, "missing"},
        {"damaged index",
         [](const QString& dir) { WriteFile(dir, "uires/uires.idx", "<resource><LAYOUT"); },
         "damaged"},
        {"no main layout", [](const QString& dir) { WriteMinimalFolder(dir + "/uires", ""); },
         "XML_MAINWND"},
    };
    for (const Case& c : cases) {
        // New folders for every case, so a folder spoilt by one case never reaches the next.
        QTemporaryDir dir, runtime;
        const QString program = InstallCopy(dir.path());
        c.spoil(dir.path());
        const ProgramRun r = RunProgram(program, {"--demo"}, Environment(runtime.path()));
        ASSERT_TRUE(r.finished) << c.what;
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_TRUE(r.errors.contains(c.expected)) << c.what << ": " << r.errors.toStdString();
    }
}

TEST(Program, ASecondCopyBringsTheFirstForwardAndExitsWithZero) {
    QTemporaryDir runtime;
    QProcess first;
    first.setProcessEnvironment(Environment(runtime.path()));
    first.start(kProgram, {"--demo"});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy listens once its window is up.
    bool listening = false;
    // Polls for up to 200 × 50 ms = 10 s. QDir::System is needed because a socket is not a regular
    // file and QDir::Files alone would not list it.
    for (int i = 0; i < 200 && !listening; ++i) {
        QThread::msleep(50);
        const QStringList sockets =
            QDir(runtime.path()).entryList({"*.socket"}, QDir::System | QDir::Files);
        listening = !sockets.isEmpty();
    }
    ASSERT_TRUE(listening);

    // Same runtime folder as the first copy, so the second finds its socket; the second copy gets
    // 10 s to end.
    const ProgramRun second = RunProgram(kProgram, {"--demo"}, Environment(runtime.path()), 10000);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);

    // Other lines (the platform's warnings) may come first: read until the answer or a bound.
    QString firstErrors;
    // Reads the first copy's standard error for up to 100 × 100 ms = 10 s, appending each chunk
    // until the line appears.
    for (int i = 0; i < 100 && !firstErrors.contains("brought the window forward"); ++i) {
        first.waitForReadyRead(100);
        firstErrors += QString::fromUtf8(first.readAllStandardError());
    }
    EXPECT_TRUE(firstErrors.contains("brought the window forward")) << firstErrors.toStdString();
    // Bringing the window forward must not end the first copy; it is then terminated so it does
    // not outlive the test.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

TEST(Program, UnknownArgumentsAreRefused) {
    QTemporaryDir runtime;
    const ProgramRun r = RunProgram(kProgram, {"--frobnicate"}, Environment(runtime.path()));
    // Status 2 marks a wrong command line, which differs from the 1 used for a missing display or
    // resources.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains("--frobnicate"));
}

TEST(Program, LinuxManners) {
    QTemporaryDir runtime;
    QProcess p;
    p.setProcessEnvironment(Environment(runtime.path()));
    p.start(kProgram, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith("kbdconf 1.")) << "version";

    // --help lists every option (values after '=') and the files; a mistake names the argument,
    // shows the same summary on standard error and ends with status 2.
    p.start(kProgram, {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* option :
         {"Usage: kbdconf", "--demo", "--lang=<cn|en>", "--led-mode=<N>", "--screenshot=<FILE>",
          "--udev-rule", "--verbose", "--version", "-h, --help", "$XDG_CONFIG_HOME/kbdconf/"})
        EXPECT_TRUE(help.contains(option)) << option << "\n" << help.toStdString();
    // The option is still accepted (StartOptionsTest parses it), just not listed.
    EXPECT_FALSE(help.contains("exit-after-first-paint"))
        << "the benchmark's option stays out of the summary";
    // A mode of 12 is out of range, so this is a mistake even though the option is known.
    p.start(kProgram, {"--led-mode=12"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString error = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(error.startsWith("kbdconf: unknown argument --led-mode=12\n"))
        << error.toStdString();
    EXPECT_TRUE(error.contains("--screenshot=<FILE>")) << error.toStdString();

    // The rule it prints is the one the build generated from the shipped config.xml.
    p.start(kProgram, {"--udev-rule"});
    ASSERT_TRUE(p.waitForFinished(10000));
    // The expected rule is read from the packaging folder beside the bin folder and compared byte
    // for byte.
    QFile generated(KBDCONF_BIN_DIR "/../packaging/70-kbdconf.rules");
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAllStandardOutput(), generated.readAll());

    // The device layer's lines only with --verbose.
    const QString shot = runtime.filePath("shot.png");
    // With --screenshot the demo run must end by itself with 0; a run killed at the time limit
    // would give -1.
    const ProgramRun quiet =
        RunProgram(kProgram, {"--demo", "--screenshot=" + shot}, Environment(runtime.path()));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(quiet.errors.contains("open dev:")) << quiet.errors.toStdString();
    const ProgramRun verbose = RunProgram(kProgram, {"--demo", "--verbose", "--screenshot=" + shot},
                                          Environment(runtime.path()));
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_TRUE(verbose.errors.contains("open dev:")) << verbose.errors.toStdString();
}

// The installed layout: <prefix>/bin/kbdconf, its resources in <prefix>/share/kbdconf, the user's
// files in the XDG folders. A data folder that cannot be made is said at start; the program runs.
TEST(Program, InstalledItFindsItsResourcesAndSaysWhatItCannotSave) {
    QTemporaryDir prefix;
    // Builds the installed layout by hand. Resources are linked rather than copied, and a plain
    // file stands where the data folder should be, so the kbdconf folder inside it cannot be made.
    QDir(prefix.path()).mkpath("bin");
    QDir(prefix.path()).mkpath("share/kbdconf");
    const QString share = prefix.filePath("share/kbdconf");
    ASSERT_TRUE(QFile::copy(kProgram, prefix.filePath("bin/kbdconf")));
    ASSERT_TRUE(QFile::copy(KBDCONF_BIN_DIR "/config.xml", share + "/config.xml"));
    ASSERT_TRUE(QFile::copy(KBDCONF_BIN_DIR "/keyboard.xml", share + "/keyboard.xml"));
    ASSERT_TRUE(QFile::link(KBDCONF_BIN_DIR "/uires", share + "/uires"));
    QFile blocker(prefix.filePath("data-is-a-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // The prefix doubles as the runtime folder.
    QProcessEnvironment env = Environment(prefix.path());
    // With HOME inside the prefix, ~/.config can be created there, which is why no settings
    // warning may appear below.
    env.insert("HOME", prefix.filePath("home"));
    env.insert("XDG_CONFIG_HOME", "relative/config");  // ignored: ~/.config
    env.insert("XDG_DATA_HOME", prefix.filePath("data-is-a-file"));
    const ProgramRun r = RunProgram(prefix.filePath("bin/kbdconf"),
                                    {"--demo", "--screenshot=" + prefix.filePath("shot.png")}, env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // A non-empty screenshot shows the layout was loaded from share/kbdconf.
    EXPECT_TRUE(QFileInfo(prefix.filePath("shot.png")).size() > 0) << "resources found";
    EXPECT_TRUE(r.errors.contains("macros (macro.xml) cannot be saved in " +
                                  prefix.filePath("data-is-a-file/kbdconf: ") +
                                  prefix.filePath("data-is-a-file") + " is a file"))
        << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("settings (store.xml)")) << "~/.config can be made";
    // The bin folder must hold only the executable, hidden files included, so the program writes
    // nothing beside itself.
    EXPECT_EQ(QDir(prefix.filePath("bin"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"kbdconf"})
        << "nothing beside the executable";
}
