// The window used with the keyboard alone, through the real main window and the real dialog
// against the emulated keyboard: Tab to the picture, arrows to a key, Enter, record, OK.
#include <QAccessible>
#include <QCheckBox>

#include "AssignmentFlowFixture.h"
#include "desktop/QtKeyboardHookSource.h"
#include "macro/KeyboardHook.h"
#include "toolkit/UiMessageBox.h"

namespace {

class KeyboardOnlyTest : public AssignmentFlowTest {
protected:
    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Key(int key) {
        QWidget* target = Focus();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    }
    // Presses Tab until the widget named `name` has the focus; false when a whole round of the
    // window's Tab order never reaches it.
    static ::testing::AssertionResult TabTo(const char* name) {
        QStringList visited;
        for (int i = 0; i < 120; ++i) {
            if (Focus() && Focus()->objectName() == QLatin1String(name))
                return ::testing::AssertionSuccess();
            visited << (Focus() ? Focus()->objectName() + "/" + Focus()->metaObject()->className()
                                : "-");
            QTest::keyClick(Focus() ? Focus() : QApplication::activeWindow(), Qt::Key_Tab);
        }
        visited.removeDuplicates();
        return ::testing::AssertionFailure()
               << name << " not reached; the Tab order: " << visited.join(", ").toStdString();
    }
    QString FocusedKeyName() const {
        const int index = window->keyboardImage()->FocusedKey();
        return index < 0 ? QString()
                         : QString::fromStdString(window->keyboardImage()->Keys()[index].name);
    }
    // Keyboard alone in the dialog: a new group, chosen in the list, no delays, record A, stop with
    // Escape, OK.
    static void InDialog(MacroRecordDlg& dlg) {
        EXPECT_EQ(dlg.findChild<QLabel*>("text_recording_keys")->text(), "Q");
        ASSERT_TRUE(TabTo("groupAdd"));
        Key(Qt::Key_Space);
        ASSERT_TRUE(TabTo("macro_group"));
        Key(Qt::Key_Down);
        if (dlg.groupList()->SelectedRow() < 0) Key(Qt::Key_Space);
        ASSERT_EQ(dlg.groupList()->SelectedRow(), 0);
        // The three delay modes are one stop of the Tab order; arrows move between them.
        ASSERT_TRUE(TabTo("chk_macro_realy_delay"));
        for (int i = 0; i < 4 && Focus()->objectName() != "chk_macro_no_delay"; ++i)
            Key(Qt::Key_Right);
        ASSERT_EQ(Focus()->objectName(), "chk_macro_no_delay");
        if (!dlg.findChild<QAbstractButton*>("chk_macro_no_delay")->isChecked()) Key(Qt::Key_Space);
        ASSERT_TRUE(TabTo("chk_macro_record"));
        Key(Qt::Key_Space);
        ASSERT_TRUE(dlg.findChild<QAbstractButton*>("chk_macro_record")->isChecked());
        Press(dlg, QEvent::KeyPress, Qt::Key_A, 30);
        Press(dlg, QEvent::KeyRelease, Qt::Key_A, 30);
        // Escape ends the recording and is not recorded.
        Press(dlg, QEvent::KeyPress, Qt::Key_Escape, 1);
        Press(dlg, QEvent::KeyRelease, Qt::Key_Escape, 1);
        EXPECT_FALSE(dlg.findChild<QAbstractButton*>("chk_macro_record")->isChecked());
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_TRUE(TabTo("btnOK"));
        Key(Qt::Key_Space);
    }
    void ActivateMainWindow() {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        window->setFocus();
    }
};

TEST_F(KeyboardOnlyTest, TabArrowsEnterRecordAndOkAssignAMacro) {
    Start();
    ActivateMainWindow();
    ASSERT_TRUE(TabTo("img_keyboard"));
    EXPECT_EQ(FocusedKeyName(), "Esc");
    // Arrows move along the rows and between them, to the nearest key.
    const struct {
        Qt::Key key;
        const char* lands;
    } moves[] = {{Qt::Key_Right, "F1"}, {Qt::Key_Left, "Esc"}, {Qt::Key_Left, "Esc"},
                 {Qt::Key_Down, "~"},   {Qt::Key_Down, "Tab"}, {Qt::Key_Right, "Q"},
                 {Qt::Key_Up, "1"},     {Qt::Key_Down, "Q"}};
    for (const auto& m : moves) {
        Key(m.key);
        EXPECT_EQ(FocusedKeyName(), m.lands) << m.lands;
    }

    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<MacroRecordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QApplication::setActiveWindow(dlg);
        InDialog(*dlg);
        ran = true;
        if (dlg->isVisible())
            dlg->EndDialog(
                MacroRecordDlg::kResultCancel);  // a step failed: leave the dialog all the same
    });
    Key(Qt::Key_Return);
    EXPECT_TRUE(ran);
    Settle();
    constexpr uint8_t kQ = 0x14;
    const KeyboardFirmware::MacroSlot& slot = keyboard.firmware().profile(0).macros[0];
    EXPECT_EQ(slot.owner, kQ);
    const std::array<uint8_t, 10> expected = {1, 1, kQ, 1, 4, 0x01, 4, 0x81, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), slot.image.bytes.begin()));
    EXPECT_TRUE(window->keyboardImage()->IsChecked(kQ));
    // Back in the window, the focus is where the user left it.
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(Focus(), window->keyboardImage());
}

// A screen reader presses a key through its accessible action, and reads the key's name and
// what it is assigned.
TEST_F(KeyboardOnlyTest, EveryKeyIsAFocusableButtonWithAPressAction) {
    Start();
    CoordButtonImage* picture = window->keyboardImage();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), static_cast<int>(picture->Keys().size()));
    int f1 = -1;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* key = iface->child(i);
        EXPECT_FALSE(key->text(QAccessible::Name).isEmpty()) << i;
        EXPECT_TRUE(key->state().focusable) << i;
        ASSERT_NE(key->actionInterface(), nullptr);
        EXPECT_EQ(key->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        if (key->text(QAccessible::Name) == "F1") f1 = i;
    }
    ASSERT_GE(f1, 0);
    picture->SetKeyDetails(0x3A, KeyMark::Macro, "macro \"Reload\"");
    EXPECT_EQ(iface->child(f1)->text(QAccessible::Description), "macro \"Reload\"");

    // The press comes back queued (a screen reader's call must not wait for the dialog).
    iface->child(f1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<MacroRecordDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->findChild<QLabel*>("text_recording_keys")->text(), "F1");
        ClickIn(*dlg, "btnCancel");
        ran = true;
    });
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The picture scales down with its room and keeps mouse and keys on the keys drawn.
TEST_F(KeyboardOnlyTest, ASmallerPictureHitsTheKeysItDraws) {
    Start();
    CoordButtonImage* picture = window->keyboardImage();
    const QSize natural = picture->sizeHint();
    picture->setMinimumSize(0, 0);
    picture->setFixedSize(natural * 0.7);
    QApplication::processEvents();
    for (int i = 0; i < static_cast<int>(picture->Keys().size()); i += 7) {
        const QRect r = picture->KeyRectInWidget(i);
        EXPECT_LT(r.width(), CoordButtonImage::KeyRect(picture->Keys()[i]).width());
        EXPECT_EQ(picture->KeyIndexAt(r.center()), i) << picture->Keys()[i].name;
    }
}

// Every message box answers Return and Escape, also while the keyboard hook listens without
// taking keys (as at the recording limit, when the warning is up).
TEST_F(KeyboardOnlyTest, MessageBoxesAnswerReturnAndEscape) {
    struct Listener : IKeyboardHookListener {
        bool OnKeyboardHookEvent(int&, uint32_t&, KeyboardHookEvent&) override { return false; }
    } listener;
    QtKeyboardHookSource::Shared();
    const struct {
        ModalSeam::Buttons buttons;
        Qt::Key key;
        bool hook;
        int answer;
    } cases[] = {
        {ModalSeam::Buttons::Ok, Qt::Key_Return, false, ModalSeam::IdOk},
        {ModalSeam::Buttons::Ok, Qt::Key_Escape, false, ModalSeam::IdCancel},
        {ModalSeam::Buttons::OkCancel, Qt::Key_Return, false, ModalSeam::IdOk},
        {ModalSeam::Buttons::OkCancel, Qt::Key_Enter, false, ModalSeam::IdOk},
        {ModalSeam::Buttons::OkCancel, Qt::Key_Escape, false, ModalSeam::IdCancel},
        {ModalSeam::Buttons::Ok, Qt::Key_Return, true, ModalSeam::IdOk},
        {ModalSeam::Buttons::OkCancel, Qt::Key_Escape, true, ModalSeam::IdCancel},
        {ModalSeam::Buttons::OkCancelDefaultCancel, Qt::Key_Return, false, ModalSeam::IdCancel},
    };
    for (const auto& c : cases) {
        KeyboardHook& hook = KeyboardHook::Instance();
        if (c.hook) {
            hook.Install();
            hook.AddListener(&listener);
        }
        UiMessageBox box;
        ASSERT_TRUE(box.Setup(SourceResources(), "Insufficient space", "Warning", c.buttons));
        QTimer::singleShot(0, [&] {
            QApplication::setActiveWindow(&box);
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
            QCoreApplication::sendEvent(box.windowHandle(), &press);
            QCoreApplication::sendEvent(box.windowHandle(), &release);
            // Should the box still be up, nothing else ends the test's wait.
            QTimer::singleShot(200, &box, [&box] { box.done(-1); });
        });
        EXPECT_EQ(box.DoModal(), c.answer) << int(c.key) << " hook " << c.hook;
        hook.RemoveListener(&listener);
        hook.Uninstall();
    }
}

}  // namespace
