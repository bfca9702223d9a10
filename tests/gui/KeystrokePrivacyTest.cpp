// What the recorder hears stays in the macro being recorded, and the key filter that hears it is
// there only while the assignment dialog is open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QWindow>
#include <map>

#include "AssignmentFlowFixture.h"
#include "macro/KeyboardHook.h"
#include "platform/ApplicationFolder.h"

namespace {

// Size and modification time of every file below the folders, but the macro library's own.
std::map<QString, std::pair<qint64, qint64>> Snapshot(const QStringList& folders) {
    // Maps each file's path to its size and modification time, so comparing two snapshots shows
    // any file created, removed, resized or rewritten between them.
    std::map<QString, std::pair<qint64, qint64>> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The test matches any path that contains "macro.xml" anywhere, not only the library
            // file itself.
            if (path.contains("macro.xml")) continue;
            struct stat st {};
            // lstat reads a symbolic link itself rather than its target. A file that vanishes
            // between listing and lstat is left out instead of failing the snapshot.
            if (lstat(path.toUtf8().constData(), &st) != 0) continue;
            // The time is in nanoseconds, so a rewrite within the same second still changes the
            // value.
            files[path] = {st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
    }
    return files;
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare equal.
QByteArray ReadFileText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything the process writes to its standard output and error meanwhile.
class ConsoleCapture {
public:
    ConsoleCapture() {
        // The file is unlinked at once, so it lives only through fd_ and is gone when fd_ is
        // closed.
        char name[] = "/tmp/kbdconf-console-XXXXXX";
        fd_ = mkstemp(name);
        unlink(name);
        // Flushing first makes output buffered before the capture go to the real console, not into
        // the file.
        fflush(stdout);
        fflush(stderr);
        out_ = dup(1);
        err_ = dup(2);
        // Both descriptors 1 and 2 now write into the one file. Only output that reaches these
        // descriptors is captured.
        dup2(fd_, 1);
        dup2(fd_, 2);
    }
    std::string Stop() {
        // Flushing before restoring makes text still buffered from the capture period land in the
        // file.
        fflush(stdout);
        fflush(stderr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
        std::string text;
        char buf[4096];
        // Writes left the offset at the end, so the file is read from its start.
        lseek(fd_, 0, SEEK_SET);
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
        close(fd_);
        return text;
    }

private:
    int fd_ = -1, out_ = -1, err_ = -1;
};

// Counts the key presses that reach a window, after any application-wide filter.
class KeyProbe : public QObject {
public:
    int presses = 0;
    // Returns false, so every event still reaches the window. Only presses are counted, not
    // releases.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

class KeystrokePrivacyTest : public AssignmentFlowTest {
protected:
    // Sends both the press and the release to the QWindow rather than a widget, so
    // application-wide filters see them first.
    void PressOnMainWindow(int qtKey, quint32 evdev) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, evdev + 8, 0, 0, {});
            QCoreApplication::sendEvent(window->windowHandle(), &event);
        }
    }
};

TEST_F(KeystrokePrivacyTest, RecordedKeysAreWrittenNowhereButIntoTheMacro) {
    Start();
    const QStringList folders = {QString::fromStdString(ApplicationFolder()), dir.path(),
                                 QDir::currentPath(), QString::fromStdString(RuntimeFolder())};
    std::map<QString, std::pair<qint64, qint64>> before, after;
    std::string console;
    ClickKey(0x3A, [&](MacroRecordDlg& dlg) {
        ClickIn(dlg, "groupAdd");
        QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"), Qt::LeftButton);
        // The snapshot is taken after the group is added and selected, so only the recording
        // itself falls between the two snapshots.
        before = Snapshot(folders);
        // Capture starts before recording is switched on and stops after it is switched off.
        ConsoleCapture capture;
        ClickIn(dlg, "chk_macro_record");
        // Q, W, E typed into the recorder.
        const std::pair<int, quint32> typed[] = {{Qt::Key_Q, 16}, {Qt::Key_W, 17}, {Qt::Key_E, 18}};
        for (const auto& [qtKey, evdev] : typed) {
            Press(dlg, QEvent::KeyPress, qtKey, evdev);
            Press(dlg, QEvent::KeyRelease, qtKey, evdev);
        }
        ClickIn(dlg, "chk_macro_record");
        console = capture.Stop();
        after = Snapshot(folders);
        ClickIn(dlg, "btnCancel");
    });
    EXPECT_EQ(console, "") << "the console heard something while recording";
    EXPECT_EQ(before, after) << "a file other than the macro library changed while recording";
    MacroLibrary onDisk(MacroLibrary::DefaultPath());
    ASSERT_TRUE(onDisk.Load());
    ASSERT_EQ(onDisk.GroupCount(), 1);
    std::string keys;
    // The test joins each event's name and state, so "Q0Q1" is Q with state 0 and then state 1, in
    // the order typed.
    for (const MacroEvent& e : onDisk.groups[0].events) keys += e.name + e.state;
    EXPECT_EQ(keys, "Q0Q1W0W1E0E1");
    // Nothing of it went to the keyboard either: the dialog was cancelled.
    EXPECT_TRUE(Sets().empty());
}

TEST_F(KeystrokePrivacyTest, TheKeyFilterIsThereOnlyWhileTheDialogIsOpen) {
    Start();
    KeyProbe probe;
    window->windowHandle()->installEventFilter(&probe);

    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    PressOnMainWindow(Qt::Key_Q, 16);
    // The probe's count rises by one for each press that gets through to the window.
    EXPECT_EQ(probe.presses, 1) << "before the dialog, keys reach the window untouched";

    bool installedWhileOpen = false;
    int pressesWhileRecording = -1;
    ClickKey(0x3A, [&](MacroRecordDlg& dlg) {
        ClickIn(dlg, "groupAdd");
        QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"), Qt::LeftButton);
        ClickIn(dlg, "chk_macro_record");
        installedWhileOpen = KeyboardHook::Instance().IsInstalled();
        // While recording, the count must stay at 1, so this press never reaches the main window.
        PressOnMainWindow(Qt::Key_W, 17);  // heard in any of the program's windows, and swallowed
        pressesWhileRecording = probe.presses;
        ClickIn(dlg, "chk_macro_record");
        ClickIn(dlg, "btnCancel");
    });
    EXPECT_TRUE(installedWhileOpen);
    EXPECT_EQ(pressesWhileRecording, 1);

    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    EXPECT_FALSE(KeyboardHook::Instance().HasListeners());
    // The library is read after the dialog has closed, so any later recording would show as a
    // change.
    const QByteArray libraryAfterClose = ReadFileText(MacroLibrary::DefaultPath());
    PressOnMainWindow(Qt::Key_E, 18);
    EXPECT_EQ(probe.presses, 2) << "after the dialog, keys reach the window untouched";
    EXPECT_EQ(ReadFileText(MacroLibrary::DefaultPath()), libraryAfterClose)
        << "nothing recorded after closing";
    window->windowHandle()->removeEventFilter(&probe);
}

}  // namespace
