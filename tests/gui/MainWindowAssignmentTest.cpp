// The road of a key assignment through the real main window and the real dialog, against the
// emulated keyboard: click a key on the picture, record a macro, confirm; then delete it again.
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include "AssignmentFlowFixture.h"
#include "macro/KeyboardHook.h"

namespace {

TEST_F(AssignmentFlowTest, RecordConfirmAndDeleteAMacroOnAKey) {
    Start();
    constexpr uint8_t kKey = 0x3A;  // F1
    ClickKey(kKey, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(dlg.findChild<QLabel*>("text_recording_keys")->text(), "F1");
        ClickIn(dlg, "groupAdd");
        QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"), Qt::LeftButton);
        ClickIn(dlg, "chk_macro_no_delay");
        ClickIn(dlg, "chk_macro_record");
        Press(dlg, QEvent::KeyPress, Qt::Key_A, 30);
        Press(dlg, QEvent::KeyRelease, Qt::Key_A, 30);
        ClickIn(dlg, "chk_macro_record");
        ClickIn(dlg, "btnOK");
    });
    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    EXPECT_TRUE(window->assignKey().selectedKeys().empty());
    const KeyboardFirmware::MacroSlot& slot = keyboard.firmware().profile(0).macros[0];
    EXPECT_EQ(slot.owner, kKey);
    const std::array<uint8_t, 10> expected = {1, 1, kKey, 1, 4, 0x01, 4, 0x81, 0, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), slot.image.bytes.begin()));
    EXPECT_TRUE(window->keyboardImage()->IsChecked(kKey));
    // The recorded macro stays in the library.
    MacroLibrary onDisk(MacroLibrary::DefaultPath());
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.groups.at(0).events.size(), 2u);

    ClickKey(kKey, [](MacroRecordDlg& dlg) { ClickIn(dlg, "btnDelete"); });
    EXPECT_EQ(keyboard.firmware().profile(0).macros[0].owner, 0);
    EXPECT_FALSE(window->keyboardImage()->IsChecked(kKey));
}

TEST_F(AssignmentFlowTest, ASingleKeyGoesIntoARemapSlotAndCancelSendsNothing) {
    Start();
    ClickKey(0x29, [](MacroRecordDlg& dlg) {
        dlg.findChild<QTabWidget*>("tab_macro_mode_selection")
            ->setCurrentIndex(AssignmentPageSingleKey);
        ClickIn(dlg, "btn_single_capture");
        Press(dlg, QEvent::KeyPress, Qt::Key_A, 30);
        Press(dlg, QEvent::KeyRelease, Qt::Key_A, 30);
        ClickIn(dlg, "btnOK");
    });
    EXPECT_TRUE(Sent("07 FA 01 01 29 01 04 01"));
    EXPECT_EQ(keyboard.firmware().profile(0).remaps[0].target, 4);
    EXPECT_TRUE(window->keyboardImage()->IsChecked(0x29));

    log.clear();
    ClickKey(0x29, [](MacroRecordDlg& dlg) { ClickIn(dlg, "btnCancel"); });
    EXPECT_TRUE(Sets().empty());
}

// With no keyboard, every control keeps working, nothing is sent and nothing is an error: the
// card over the picture says there is no keyboard, and each control says what it did instead.
TEST_F(AssignmentFlowTest, WithoutAKeyboardEachControlSendsNothingAndSaysSoOnce) {
    keyboard.Unplug();
    Start();
    ModalSeam::TakeQuestions();
    NoticeLog notices;
    notices.Take();
    QString dialogSays;
    const auto notice = [this] {
        auto* n = window->findChild<QLabel*>("notice");
        return n && n->isVisible() ? n->text() : QString();
    };
    struct Row {
        const char* what;
        std::function<void()> act;
        std::function<QString()> shown;
        QString expected;
    };
    const Row rows[] = {
        {"assignment",
         [&] {
             ClickKey(0x3A, [&](MacroRecordDlg& dlg) {
                 dialogSays = dlg.findChild<QLabel*>("macro_status")->text();
                 dlg.findChild<QTabWidget*>("tab_macro_mode_selection")
                     ->setCurrentIndex(AssignmentPageMediaKey);
                 ClickIn(dlg, "btnOK");
             });
         },
         [&] { return dialogSays; },
         "No keyboard is connected: a choice reaches the keyboard only when it is connected, so OK "
         "writes nothing "
         "now."},
        {"profile", [&] { Pick("cmb_profile", 2); },
         [&] { return window->accessBanner()->title(); }, "No keyboard found"},
        {"lighting", [&] { Click("radio_direction_right"); },
         [&] { return window->accessBanner()->title(); }, "No keyboard found"},
        {"reset", [&] { Click("btn_restore_factory"); }, notice,
         "No keyboard is connected: nothing was reset."},
    };
    for (const Row& r : rows) {
        log.clear();
        r.act();
        EXPECT_TRUE(Sets().empty()) << r.what;
        EXPECT_EQ(ModalSeam::TakeQuestions().size(), 0u) << r.what << ": no error box, no question";
        EXPECT_EQ(r.shown(), r.expected) << r.what;
        EXPECT_FALSE(window->accessBanner()->isHidden()) << r.what;
        // Told once, where a screen reader hears it.
        const QString told = r.what == std::string("reset")
                                 ? "No keyboard is connected: nothing was reset."
                                 : "No keyboard is connected: nothing was written.";
        EXPECT_EQ(notices.Take(), QStringList{told}) << r.what;
    }
    EXPECT_EQ(window->state().lightingModes_[0][1], 2);  // the lighting change was kept for later

    // The card offers the emulated keyboard; the window hands over to it.
    ASSERT_TRUE(window->accessBanner()->demoOffered());
    QSignalSpy demo(window.get(), &CMainDlg::demoRequested);
    auto* tryDemo = window->accessBanner()->findChild<QPushButton*>("btn_try_demo");
    ASSERT_NE(tryDemo, nullptr);
    EXPECT_EQ(tryDemo->text(), "Try the emulated keyboard");
    QTest::mouseClick(tryDemo, Qt::LeftButton);
    EXPECT_EQ(demo.count(), 1);
}

// Each write the user asks for is told once when it ends, in the notice a screen reader speaks
// without moving the focus; writes ending together are told as one.
TEST_F(AssignmentFlowTest, TheEndOfEachWriteIsToldOnce) {
    Start();
    NoticeLog notices;
    const auto media = [](MacroRecordDlg& dlg) {
        dlg.findChild<QTabWidget*>("tab_macro_mode_selection")
            ->setCurrentIndex(AssignmentPageMediaKey);
        ClickIn(dlg, "btnOK");
    };
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList told;
    } rows[] = {
        {"assignment", [&] { ClickKey(0x3A, media); }, {"F1 written to the keyboard."}},
        {"clear",
         [&] { ClickKey(0x3A, [](MacroRecordDlg& dlg) { ClickIn(dlg, "btnDelete"); }); },
         {"F1 cleared on the keyboard."}},
        {"lighting mode", [&] { Pick("cmb_led_mode", 2); }, {"Lighting written."}},
        {"two lighting changes",
         [&] {
             Click("radio_direction_right");
             Click("radio_direction_left");
         },
         {"Lighting written."}},
        {"profile", [&] { Pick("cmb_profile", 1); }, {"Profile 2 selected on the keyboard."}},
        {"cancelled dialog",
         [&] { ClickKey(0x3A, [](MacroRecordDlg& dlg) { ClickIn(dlg, "btnCancel"); }); },
         {}},
    };
    for (const auto& r : rows) {
        r.act();
        EXPECT_EQ(notices.Take(), r.told) << r.what;
    }
    UiLanguage::Install(SourceResources(), "lang_cn");
    ClickKey(0x3B, media);
    EXPECT_EQ(notices.Take(), QStringList{"F2 已写入键盘。"});
    UiLanguage::Install(SourceResources(), "lang_en");
}

}  // namespace
