// The keyboard worker through the real window: commands one after another, lighting changes made
// while the keyboard works sent once with their latest state, what the window shows meanwhile,
// closing and unplugging in the middle of an upload, and slot tables left unknown by a failed
// read-back. The test holds the worker at a chosen pause while it acts on the window.
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "AssignmentFlowFixture.h"
#include "Kbdctl.h"
#include "KbdctlEnvironment.h"
#include "emulator/EmulatorMemory.h"
#include "platform/SequenceLock.h"
#include "record/AssignmentContent.h"
#include "record/SetupFile.h"

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kKeyA = 0x04;

// Another program that holds the keyboard's sequence lock (as kbdctl does for a whole command)
// until told to let go.
class OtherProgram {
public:
    OtherProgram() {
        if (pipe(go_) != 0 || pipe(ready_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            SequenceLock lock(SequenceLockPath());
            if (!lock.Acquire(std::chrono::milliseconds(0))) _exit(1);
            (void)!write(ready_[1], "x", 1);
            char c;
            (void)!read(go_[0], &c, 1);
            _exit(0);
        }
        char c;
        (void)!read(ready_[0], &c, 1);
    }
    ~OtherProgram() {
        LetGo();
        for (int fd : {go_[0], go_[1], ready_[0], ready_[1]}) close(fd);
    }
    void LetGo() {
        if (pid_ <= 0) return;
        (void)!write(go_[1], "x", 1);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    int go_[2] = {-1, -1};
    int ready_[2] = {-1, -1};
    pid_t pid_ = -1;
};

class KeyboardWorkerTest : public AssignmentFlowTest {
protected:
    // The worker stops at pause number `pause` of the next commands until Release().
    void HoldAtPause(int pause) {
        pauses = 0;
        holdAt = pause;
        pacer.onSleep = [this] {
            if (++pauses != holdAt) return;
            held = true;
            while (holding) std::this_thread::sleep_for(1ms);
        };
    }
    // Waits (handling the window's events) until the worker stands at the pause.
    void WaitUntilHeld() {
        for (int i = 0; i < 2000 && !held; ++i) QTest::qWait(1);
        ASSERT_TRUE(held);
    }
    void Release() {
        holding = false;
        Settle();
        pacer.onSleep = nullptr;
    }
    // The upload of a macro to A, left running.
    void StartUpload() {
        settleAfterClick = false;
        ClickKey(kKeyA, RecordBAndConfirm);
        settleAfterClick = true;
    }
    size_t Count(const std::string& entry) const {
        return static_cast<size_t>(std::count(log.begin(), log.end(), entry));
    }
    QString PillText() { return ConnectionText(); }
    QString NoticeText() {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->property("role") == "notice" && l->isVisible()) return l->text();
        return {};
    }

    QProgressDialog* WaitDialog() { return window->findChild<QProgressDialog*>("sequence_wait"); }
    // Waits (handling the window's events) until the window says that it waits for another program.
    void WaitUntilWaitingShown() {
        for (int i = 0; i < 1000 && !(WaitDialog() && WaitDialog()->isVisible()); ++i)
            QTest::qWait(2);
        ASSERT_TRUE(WaitDialog() && WaitDialog()->isVisible());
    }

    int pauses = 0;
    int holdAt = 0;
    std::atomic<bool> holding{true};
    std::atomic<bool> held{false};
};

TEST_F(KeyboardWorkerTest, CommandsRunInOrderAndLightingChangesWaitAsTheirLatestState) {
    Start();
    HoldAtPause(1);
    auto* profile = Widget<QComboBox>("cmb_profile", "combobox");
    profile->setCurrentIndex(1);
    emit profile->activated(1);  // a profile switch, held after its selection report
    WaitUntilHeld();
    // Meanwhile the user drags the speed slider and picks a direction: the window follows at once.
    window->lighting().speedSlider()->setFocus();
    QTest::keyClick(window->lighting().speedSlider(), Qt::Key_Left);
    QTest::keyClick(window->lighting().speedSlider(), Qt::Key_Left);
    QTest::mouseClick(Widget("radio_direction_right"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(window->lighting().speedSlider()->value(), 1);
    EXPECT_EQ(window->lighting().directionGroup().CheckedIndex(), 1);
    Release();
    // The switch ran whole, then one send with the latest state of record 0.
    EXPECT_EQ(log, Join({{"set 07 FC 02 00 00 00 00 00", "sleep 50"},
                         ReadBackLines(),
                         {"sleep 50", "set 07 F7 00 01 02 01 03 00"}}));
    EXPECT_EQ(keyboard.firmware().lighting(0)[2], 1);
    EXPECT_EQ(window->state().lightingModes_[0][1], 2);
    EXPECT_EQ(window->state().profileIndex_, 1);
}

TEST_F(KeyboardWorkerTest, TheWindowSaysWhileTheKeyboardIsWrittenAndHowFar) {
    Start();
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    HoldAtPause(3);  // a factory reset, held in its 800 ms for the keyboard
    QTest::mouseClick(Widget("btn_restore_factory"), Qt::LeftButton, {}, QPoint(8, 8));
    WaitUntilHeld();
    EXPECT_EQ(PillText(), "Connected") << "nothing shown for a short command";
    QTest::qWait(250);
    EXPECT_EQ(PillText(), "Writing to the keyboard");
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    QTest::qWait(900);
    EXPECT_TRUE(QRegularExpression("^Writing to the keyboard \\d+%$").match(PillText()).hasMatch())
        << PillText().toStdString();
    Release();
    EXPECT_EQ(PillText(), "Connected");
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(KeyboardWorkerTest, AKeyClickedWhileTheKeyboardWorksIsWrittenAfterIt) {
    Start();
    HoldAtPause(1);
    window->ReadBack();
    WaitUntilHeld();
    StartUpload();
    EXPECT_EQ(NoticeText(),
              "The keyboard is busy: this key is written when the current write ends");
    EXPECT_EQ(Count("set 07 F1 01 01 04 01 04 05"), 0u);
    Release();
    EXPECT_EQ(log.front(), "sleep 50");
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, kKeyA);
    EXPECT_TRUE(window->keyboardImage()->IsChecked(kKeyA));
}

TEST_F(KeyboardWorkerTest, ClosingDuringASlotWriteFinishesTheSlotThenEnds) {
    Start();
    QSignalSpy destroyed(window.get(), &CMainDlg::windowDestroyed);
    HoldAtPause(3);  // the header and two continuations are out
    StartUpload();
    WaitUntilHeld();
    window->close();
    EXPECT_EQ(destroyed.count(), 0);
    EXPECT_TRUE(window->isVisible()) << "the window stays until the slot is written";
    Release();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(Count("sleep 8"), 28u);
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, kKeyA) << "the whole image arrived";
    EXPECT_EQ(Count("set 07 FB 01 00 00 00 00 00"), 0u) << "nothing after the slot";
}

TEST_F(KeyboardWorkerTest, ASecondCloseEndsAtOnce) {
    Start();
    QSignalSpy destroyed(window.get(), &CMainDlg::windowDestroyed);
    HoldAtPause(3);
    StartUpload();
    WaitUntilHeld();
    window->close();
    window->close();
    EXPECT_EQ(destroyed.count(), 1);
    Release();
    EXPECT_EQ(Count("sleep 8"), 3u) << "nothing sent after the pause it stood at";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0);
}

TEST_F(KeyboardWorkerTest, AnUnplugEndsTheRunningUploadAndTheWindowFollows) {
    Start();
    HoldAtPause(3);
    StartUpload();
    WaitUntilHeld();
    keyboard.Unplug();
    window->OnDeviceChange();
    Release();
    EXPECT_EQ(Count("sleep 8"), 3u) << "the upload ended at its next pause";
    EXPECT_EQ(Count("set 07 FB 01 00 00 00 00 00"), 0u);
    EXPECT_EQ(ConnectionText(), "Disconnected");
    keyboard.Replug();
    window->OnDeviceChange();
    Settle();
    EXPECT_EQ(ConnectionText(), "Connected");
    EXPECT_FALSE(window->keyboardImage()->IsChecked(kKeyA));
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0);
}

TEST_F(KeyboardWorkerTest, AReadBackWithoutAnswersIsSaidAndTheNextAssignmentReadsBackFirst) {
    keyboard.firmware().profile(0).macros[0].owner = 0x29;  // Esc owns the first macro slot
    Start();
    keyboard.FailNextGets(1);
    window->ReadBack();
    Settle();
    EXPECT_EQ(NoticeText(), "The keyboard did not answer: its assignments could not be read");
    EXPECT_FALSE(window->state().slotTablesKnown_);
    log.clear();
    ClickKey(kKeyA, RecordBAndConfirm);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "set 07 FB 01 00 00 00 00 00") << "a read-back before the write";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0x29) << "Esc keeps its macro";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, kKeyA);
    EXPECT_TRUE(window->keyboardImage()->IsChecked(0x29));
    EXPECT_TRUE(window->keyboardImage()->IsChecked(kKeyA));
}

// Another program's sequence (kbdctl's) holds the keyboard: the window's command waits as long as
// it lasts, never sends a report meanwhile, says who it waits for, and when it runs it selects its
// profile again and reads back before writing, since the other program may have changed both.
TEST_F(KeyboardWorkerTest, ACommandWaitsForAnotherProgramsSequenceAndReadsBackFirst) {
    keyboard.firmware().profile(0).macros[0].owner = 0x29;
    Start();
    OtherProgram other;
    ASSERT_GT(other.pid(), 0);
    // Meanwhile the other program gives Esc's slot away, takes the free one after it and leaves the
    // keyboard on profile 2.
    keyboard.firmware().profile(0).macros[0].owner = 0x2A;
    keyboard.firmware().profile(0).macros[1].owner = 0x2B;
    keyboard.firmware().setActiveProfile(1);
    StartUpload();
    WaitUntilWaitingShown();
    EXPECT_TRUE(WaitDialog()->labelText().contains(QString("(process %1)").arg(other.pid())))
        << WaitDialog()->labelText().toStdString();
    EXPECT_EQ(PillText(), "Another program is writing to the keyboard");
    QTest::qWait(300);
    EXPECT_TRUE(Sets().empty()) << "nothing is sent while the other program holds the keyboard";

    other.LetGo();
    Settle();
    EXPECT_FALSE(WaitDialog()->isVisible());
    const std::vector<std::string> sets = Sets();
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[0], "07 FC 01 00 00 00 00 00") << "the window's profile again";
    EXPECT_EQ(sets[1], "07 FB 01 00 00 00 00 00") << "a read-back before the write";
    EXPECT_EQ(sets[2].substr(0, 11), "07 F1 01 03") << "the first free slot by the fresh read-back";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, 0x2B)
        << "the other program's slot is kept";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[2].owner, kKeyA);
    EXPECT_EQ(PillText(), "Connected");
}

TEST_F(KeyboardWorkerTest, CancellingTheWaitDropsTheCommandUnsentAndSaysSo) {
    Start();
    OtherProgram other;
    StartUpload();
    WaitUntilWaitingShown();
    auto* cancel = WaitDialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    Settle();
    EXPECT_EQ(
        NoticeText(),
        "Not sent: another program was writing to the keyboard, and the change was cancelled");
    EXPECT_FALSE(WaitDialog()->isVisible());
    other.LetGo();
    QTest::qWait(200);
    Settle();
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0);
}

// kbdctl restores a setup while the user assigns a key in the window, both on one emulated
// keyboard whose pending read-back answer and half-assembled image are shared between the
// processes as on the keyboard itself: every slot of both arrives whole. (Give the window a lock
// file of its own and the window's upload lands between kbdctl's reports: its images break.)
TEST_F(KeyboardWorkerTest, AKbdctlRestoreAndAWindowAssignmentAtOnceBothArriveWhole) {
    QTemporaryDir files;
    const auto file = [&](const char* name) { return files.filePath(name).toStdString(); };
    KeyboardRecord setup;
    for (int i = 0; i < 4; ++i) {
        RecordedSlot slot;
        slot.owner = static_cast<uint8_t>(0x1E + i);  // the keys 1-4
        slot.kind = SlotKind::Macro;
        slot.name = "Burst";
        slot.repeat = 1 + i;
        slot.events = {{"5", "B", "0", "10"}, {"5", "B", "1", "0"}};
        slot.seq = static_cast<uint32_t>(i + 1);
        setup.profiles[0].macros[static_cast<size_t>(i)] = slot;
    }
    setup.activeProfile = 0;
    ASSERT_TRUE(SaveSetupFile(file("setup.xml"), setup, FileRole::NamedByUser));
    ASSERT_TRUE(QFile::copy("../bin/config.xml", files.filePath("config.xml")));

    // kbdctl in its own process, started before the window has threads of its own, on a signal.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t kbdctl = fork();
    if (kbdctl == 0) {
        char c;
        (void)!read(go[0], &c, 1);
        setenv(EmulatorMemory::kEnvironmentVariable, file("keyboard-memory").c_str(), 1);
        std::ostringstream out, err;
        KbdctlEnvironment env;
        env.out = &out;
        env.err = &err;
        env.configPath = file("config.xml");
        env.macroLibraryPath = file("macro.xml");
        env.recordPath = file("record.xml");
        env.sequenceLockPath = SequenceLockPath();
        env.gatePath = file("HidDevice");
        env.sequenceBound = std::chrono::milliseconds(10000);
        _exit(RunKbdctl({"--demo", "load", file("setup.xml"), "--yes"}, env));
    }
    EmulatedKeyboard shared(EmulatorLog(), file("keyboard-memory"));
    TranscriptBackend sharedBackend(shared, log);
    backendInUse = &sharedBackend;
    Start();

    (void)!write(go[1], "x", 1);
    // The window's key is assigned while kbdctl is in the middle of a slot image.
    for (int i = 0; i < 2500; ++i) {
        QFile state(files.filePath("keyboard-memory"));
        if (state.open(QIODevice::ReadOnly) && state.readAll().contains("\nimage ")) break;
        QTest::qWait(2);
    }
    StartUpload();
    Settle();
    window.reset();  // before the keyboard it talks to goes
    int status = -1;
    waitpid(kbdctl, &status, 0);
    close(go[0]);
    close(go[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EmulatedKeyboard after(EmulatorLog(), file("keyboard-memory"));
    const KeyboardFirmware::Profile& p = after.firmware().profile(0);
    for (int i = 0; i < 4; ++i) {
        const RecordedSlot& wanted = *setup.profiles[0].macros[static_cast<size_t>(i)];
        const auto slot = std::find_if(p.macros.begin(), p.macros.end(),
                                       [&](auto& s) { return s.owner == wanted.owner; });
        ASSERT_NE(slot, p.macros.end()) << "key " << int{wanted.owner};
        const KeyAssignment image = ImageOfContent(wanted);
        EXPECT_TRUE(
            std::equal(image.bytes.begin() + 3, image.bytes.end(), slot->image.bytes.begin() + 3))
            << "key " << int{wanted.owner} << " holds a spoilt image";
    }
    const auto a =
        std::find_if(p.macros.begin(), p.macros.end(), [](auto& s) { return s.owner == kKeyA; });
    ASSERT_NE(a, p.macros.end()) << "the window's key";
    EXPECT_EQ(a->image[4], 0x05) << "B, as recorded in the window";
    EXPECT_EQ(a->image[2], kKeyA);
}

}  // namespace
