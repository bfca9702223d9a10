#pragma once
// The real main window with the real assignment dialog: a click on a key of the picture opens the
// dialog, and the test acts in it while it runs modally.
#include <QTimer>
#include <functional>

#include "MainWindowFixture.h"
#include "assign/MacroRecordDlg.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLibrary.h"

class AssignmentFlowTest : public MainWindowTest {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        MainWindowTest::SetUp();
        ModalSeam::SetScripted(true);
        AssignmentDialogState::instance() =
            AssignmentDialogState(dir.filePath("store.xml").toStdString());
        // The dialog's library is macro.xml beside the program.
        QFile::remove(QString::fromStdString(MacroLibrary::DefaultPath()));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QFile::remove(QString::fromStdString(MacroLibrary::DefaultPath()));
    }

    // Clicks the key with this code on the picture; `inDialog` runs once the dialog is up.
    void ClickKey(uint8_t code, std::function<void(MacroRecordDlg&)> inDialog) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<MacroRecordDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            inDialog(*dlg);
            ran = true;
        });
        CoordButtonImage* picture = window->keyboardImage();
        QPoint at;
        for (const CoordKey& key : picture->Keys())
            if ((key.id & 0xFF) == code) {
                at = CoordButtonImage::KeyRect(key).center();
                break;
            }
        ASSERT_FALSE(at.isNull());
        QTest::mouseClick(picture, Qt::LeftButton, {}, at);
        EXPECT_TRUE(ran);
        if (settleAfterClick) Settle();
    }
    // false: the test looks at the window while the keyboard is still being written.
    bool settleAfterClick = true;
    static void Press(MacroRecordDlg& dlg, QEvent::Type type, int qtKey, quint32 evdev) {
        QKeyEvent event(type, qtKey, Qt::NoModifier, evdev + 8, 0, 0, {});
        QCoreApplication::sendEvent(dlg.windowHandle(), &event);
    }
    static void ClickIn(MacroRecordDlg& dlg, const char* name) {
        QTest::mouseClick(dlg.findChild<QWidget*>(name), Qt::LeftButton);
    }
    // In the dialog: B pressed and released, recorded into the first group, confirmed.
    static void RecordBAndConfirm(MacroRecordDlg& dlg) {
        if (dlg.library().GroupCount() == 0) ClickIn(dlg, "groupAdd");
        QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"), Qt::LeftButton);
        ClickIn(dlg, "chk_macro_no_delay");
        ClickIn(dlg, "chk_macro_record");
        Press(dlg, QEvent::KeyPress, Qt::Key_B, 48);
        Press(dlg, QEvent::KeyRelease, Qt::Key_B, 48);
        ClickIn(dlg, "chk_macro_record");
        ClickIn(dlg, "btnOK");
    }
};
