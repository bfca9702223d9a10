// The keyboard worker through the real window: commands one after another, lighting changes made
// while the keyboard works sent once with their latest state, what the window shows meanwhile,
// closing and unplugging in the middle of an upload, and slot tables left unknown by a failed
// read-back. The test holds the worker at a chosen pause while it acts on the window.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <atomic>
#include <chrono>
#include <thread>

#include "AssignmentFlowFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr uint8_t kKeyA = 0x04;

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
    size_t Count(const std::string& entry) const { return static_cast<size_t>(std::count(log.begin(), log.end(), entry)); }
    QString PillText() { return ConnectionText(); }
    QString NoticeText() {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->property("role") == "notice" && l->isVisible()) return l->text();
        return {};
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
    window->m_speedSlider->setFocus();
    QTest::keyClick(window->m_speedSlider, Qt::Key_Left);
    QTest::keyClick(window->m_speedSlider, Qt::Key_Left);
    QTest::mouseClick(Widget("radio_direction_right"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(window->m_speedSlider->value(), 1);
    EXPECT_EQ(window->m_directionGroup.CheckedIndex(), 1);
    Release();
    // The switch ran whole, then one send with the latest state of record 0.
    EXPECT_EQ(log, Join({{"set 07 FC 02 00 00 00 00 00", "sleep 50"},
                         ReadBackLines(),
                         {"sleep 50", "set 07 F7 00 01 02 01 03 00"}}));
    EXPECT_EQ(keyboard.firmware().lighting(0)[2], 1);
    EXPECT_EQ(window->m_state.m_lightingModes[0][1], 2);
    EXPECT_EQ(window->m_state.m_profileIndex, 1);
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
    EXPECT_TRUE(QRegularExpression("^Writing to the keyboard \\d+%$").match(PillText()).hasMatch()) << PillText().toStdString();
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
    EXPECT_EQ(NoticeText(), "The keyboard is busy: this key is written when the current write ends");
    EXPECT_EQ(Count("set 07 F1 01 01 04 01 04 05"), 0u);
    Release();
    EXPECT_EQ(log.front(), "sleep 50");
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, kKeyA);
    EXPECT_TRUE(window->m_keyboardImage->IsChecked(kKeyA));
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
    EXPECT_FALSE(window->m_keyboardImage->IsChecked(kKeyA));
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0);
}

TEST_F(KeyboardWorkerTest, AReadBackWithoutAnswersIsSaidAndTheNextAssignmentReadsBackFirst) {
    keyboard.firmware().profile(0).macros[0].owner = 0x29;  // Esc owns the first macro slot
    Start();
    keyboard.FailNextGets(1);
    window->ReadBack();
    Settle();
    EXPECT_EQ(NoticeText(), "The keyboard did not answer: its assignments could not be read");
    EXPECT_FALSE(window->m_state.m_slotTablesKnown);
    log.clear();
    ClickKey(kKeyA, RecordBAndConfirm);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "set 07 FB 01 00 00 00 00 00") << "a read-back before the write";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0x29) << "Esc keeps its macro";
    EXPECT_EQ(keyboard.firmware().profile(0).macros[1].owner, kKeyA);
    EXPECT_TRUE(window->m_keyboardImage->IsChecked(0x29));
    EXPECT_TRUE(window->m_keyboardImage->IsChecked(kKeyA));
}

}  // namespace
