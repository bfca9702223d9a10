// The window's word on a keyboard it cannot open, and "Grant access" through a stand-in pkexec.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "device/UdevRule.h"
#include "mainwnd/DeviceAccessBanner.h"

namespace {

class DeviceAccessTest : public MainWindowTest {
protected:
    QTemporaryDir dir;
    // Captured when the fixture is built, before InstallStandInPkexec or the empty-PATH case
    // changes PATH, so TearDown restores the value the test started with.
    QByteArray savedPath = qgetenv("PATH");

    void TearDown() override {
        MainWindowTest::TearDown();
        // Restored only after the base teardown, so PATH changes made by one test never reach the
        // next.
        qputenv("PATH", savedPath);
    }

    DeviceAccessBanner* Banner() { return window->accessBanner(); }
    QString RulesFolder() { return dir.filePath("rules.d"); }

    // A window whose open of the plugged-in keyboard is refused for lack of access.
    void StartRefused() {
        // A refused open with EACCES is a permission failure, not a missing device, so the banner
        // reports a rule state rather than NoKeyboard.
        backend.failOpen = true;
        backend.openErrno = EACCES;
        Start();
        // The rules folder starts empty and is the only folder the banner checks, so the state
        // depends only on what the test writes there: an empty folder gives RuleMissing.
        QDir().mkpath(RulesFolder());
        Banner()->SetRuleFolders({RulesFolder().toStdString()});
        // Re-evaluates the banner against the error the window recorded for its failed open.
        Banner()->Update(false, window->lastOpenError());
    }

    // pkexec on PATH that records its arguments and exits with `code`.
    void InstallStandInPkexec(int code) {
        QDir().mkpath(dir.filePath("bin"));
        const QString script = dir.filePath("bin/pkexec");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run appends its arguments as one line to pkexec.log, so a line count gives the
        // number of prompts. The stderr line is the text the Failed case expects to see in the
        // banner's detail, and `code` becomes the exit status.
        f.write(QStringLiteral(
                    "#!/bin/sh\necho \"$@\" >>'%1'\necho 'helper: no udevadm' >&2\nexit %2\n")
                    .arg(dir.filePath("pkexec.log"))
                    .arg(code)
                    .toUtf8());
        f.close();
        // Without the owner execute bit the shell could not run the script through PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The bin folder comes first, so this script is found before any real pkexec.
        qputenv("PATH", dir.filePath("bin").toUtf8() + ":/usr/bin:/bin");
    }

    GrantResult Grant() {
        // The spy exists before the click, so a grantFinished emitted during the click is still
        // caught; the wait runs only when it was not.
        QSignalSpy finished(Banner(), &DeviceAccessBanner::grantFinished);
        QTest::mouseClick(Banner()->findChild<QWidget*>("btn_grant_access"), Qt::LeftButton);
        if (finished.isEmpty()) {
            EXPECT_TRUE(finished.wait(5000));
        }
        // Lets slots queued behind the signal update the banner before the test reads it.
        QApplication::processEvents();
        // No signal within the 5 s wait is reported as Failed.
        return finished.isEmpty() ? GrantResult::Failed
                                  : finished.first().first().value<GrantResult>();
    }

    QString PkexecLog() {
        QFile f(dir.filePath("pkexec.log"));
        // If pkexec never ran there is no log, and the result is an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(DeviceAccessTest, ARefusedOpenSaysWhetherTheRuleIsMissingOrNotApplied) {
    StartRefused();
    EXPECT_FALSE(Banner()->isHidden());
    EXPECT_EQ(Banner()->access(), DeviceAccess::RuleMissing);
    EXPECT_TRUE(Banner()->grantOffered());
    EXPECT_NE(Banner()->detail().indexOf("not installed"), -1);

    // The exact rule text for this app's identity, while the open is still refused, moves the
    // state from RuleMissing to RuleNotApplied.
    QFile rule(QDir(RulesFolder()).filePath(kUdevRuleFileName));
    ASSERT_TRUE(rule.open(QIODevice::WriteOnly));
    rule.write(QByteArray::fromStdString(UdevRuleText(AppConfig::instance()->identity)));
    rule.close();
    Banner()->Update(false, window->lastOpenError());
    EXPECT_EQ(Banner()->access(), DeviceAccess::RuleNotApplied);
    EXPECT_TRUE(Banner()->grantOffered());
    EXPECT_NE(Banner()->detail().indexOf("not been applied"), -1);

    // Truncating replaces the right rule with other text under the same file name, which the
    // banner reports as RuleDifferent.
    ASSERT_TRUE(rule.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rule.write("# an older rule, for another keyboard\n");
    rule.close();
    Banner()->Update(false, window->lastOpenError());
    EXPECT_EQ(Banner()->access(), DeviceAccess::RuleDifferent);
    EXPECT_NE(Banner()->detail().indexOf("Grant access replaces it"), -1);
    EXPECT_TRUE(Banner()->grantOffered());

    // In the user's language, and the lighting panel says it too.
    UiLanguage::Install(SourceResources(), "lang_cn");
    EXPECT_EQ(Banner()->title(), QString::fromUtf8("无法打开键盘"));
    EXPECT_NE(Banner()->detail().indexOf(QString::fromUtf8("授予访问权限")), -1);
    // Only the last visible label with the banner_line role decides the result.
    bool lightingLine = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->property("role") == "banner_line" && !l->isHidden())
            lightingLine = l->text().contains(QString::fromUtf8("灯光"));
    EXPECT_TRUE(lightingLine);
}

TEST_F(DeviceAccessTest, NoKeyboardAndConnectedStates) {
    Start();
    // A connected window may not have created the banner yet, so a null banner also passes.
    EXPECT_TRUE(!Banner() || Banner()->isHidden()) << "connected: nothing in the way";
    keyboard.Unplug();
    window->OnDeviceChange();
    Settle();
    EXPECT_FALSE(Banner()->isHidden());
    EXPECT_EQ(Banner()->access(), DeviceAccess::NoKeyboard);
    EXPECT_FALSE(Banner()->grantOffered());
    keyboard.Replug();
    window->OnDeviceChange();
    Settle();
    EXPECT_TRUE(Banner()->isHidden());
}

TEST_F(DeviceAccessTest, AHotplugRefusedForLackOfAccessIsRetriedBeforeItIsTold) {
    StartRefused();
    backend.failOpen = true;
    window->OnDeviceChange();
    Settle();
    EXPECT_EQ(ConnectionText(), "Disconnected");
    // udev grants access a moment later: the retry opens the keyboard without a word of failure.
    backend.failOpen = false;
    // The open succeeds again before the retries end, so the failure is never shown.
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionText(), QString("Connected"), 2000);
    EXPECT_TRUE(Banner()->isHidden());

    // Refused for good: told once the retries are over.
    backend.failOpen = true;
    QElapsedTimer clock;
    clock.start();
    window->OnDeviceChange();
    QTRY_COMPARE_WITH_TIMEOUT(Banner()->access(), DeviceAccess::RuleMissing, 6000);
    // RuleMissing may appear only after the retry window, with 100 ms of slack for timer
    // granularity.
    EXPECT_GE(clock.elapsed(), DeviceAccessBanner::kRetryWindowMs - 100);
}

TEST_F(DeviceAccessTest, GrantAccessRunsOnePkexecOfTheHelperThenReopens) {
    StartRefused();
    InstallStandInPkexec(0);
    backend.failOpen = false;  // the rule is applied
    EXPECT_EQ(Grant(), GrantResult::Granted);
    const QString args = PkexecLog();
    // A single newline in the log means pkexec ran exactly once.
    EXPECT_TRUE(args.endsWith("kbdconf-grant-access 1a2c 9c01\n")) << args.toStdString();
    EXPECT_EQ(args.count('\n'), 1) << "one prompt";
    QTRY_COMPARE_WITH_TIMEOUT(ConnectionText(), QString("Connected"), 2000);
    EXPECT_TRUE(Banner()->isHidden());
}

TEST_F(DeviceAccessTest, AKeyboardUnpluggedDuringTheGrantIsAskedFor) {
    StartRefused();
    InstallStandInPkexec(0);
    keyboard.Unplug();
    EXPECT_EQ(Grant(), GrantResult::Granted);
    // pkexec reports success, but the reopen finds no keyboard, so the banner asks for it to be
    // plugged in.
    QTRY_COMPARE_WITH_TIMEOUT(Banner()->access(), DeviceAccess::NoKeyboard, 2000);
    EXPECT_NE(Banner()->detail().indexOf("Plug it in again"), -1)
        << Banner()->detail().toStdString();
    EXPECT_EQ(ConnectionText(), "Disconnected");
}

TEST_F(DeviceAccessTest, AFailedGrantShowsTheCommandsToRun) {
    StartRefused();
    const struct {
        int code;  // -1: no pkexec on PATH
        GrantResult result;
        const char* says;
    } cases[] = {{126, GrantResult::Cancelled, "not granted"},
                 {1, GrantResult::Failed, "helper: no udevadm"},
                 {-1, GrantResult::NoPkexec, "pkexec is not available"}};
    for (const auto& c : cases) {
        // For -1, PATH points at a folder that does not exist, so no pkexec can be found.
        if (c.code >= 0)
            InstallStandInPkexec(c.code);
        else
            qputenv("PATH", dir.filePath("empty").toUtf8());
        EXPECT_EQ(Grant(), c.result) << c.says;
        EXPECT_NE(Banner()->detail().indexOf(c.says), -1) << Banner()->detail().toStdString();
        EXPECT_NE(Banner()->detail().indexOf("replug"), -1) << c.says;
        const QString commands = Banner()->commands();
        EXPECT_NE(commands.indexOf("--udev-rule | sudo tee /etc/udev/rules.d/70-kbdconf.rules"), -1)
            << c.says;
        EXPECT_NE(commands.indexOf("sudo udevadm trigger --subsystem-match=hidraw"), -1) << c.says;
        // Whatever went wrong, the banner falls back to the state it had before the grant was
        // attempted.
        EXPECT_EQ(Banner()->access(), DeviceAccess::RuleMissing) << "nothing claims success";
        EXPECT_EQ(ConnectionText(), "Disconnected");
    }
}

}  // namespace
