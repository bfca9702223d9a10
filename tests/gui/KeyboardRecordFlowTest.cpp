// The keyboard record through the real window and dialog, against the emulated keyboard keeping
// its memory in a file: what each key does survives a restart, the read-back wins over the record,
// a factory reset can be undone, a setup file goes round, and OK writes only what was chosen.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "AssignmentFlowFixture.h"
#include "emulator/EmulatorMemory.h"
#include "mainwnd/KeyboardRecordFlows.h"
#include "picture/KeyMarkPainter.h"
#include "record/SetupFile.h"

namespace {

constexpr uint8_t kW = 0x1A, kCapsLock = 0x39, kF1 = 0x3A, kF2 = 0x3B, kF5 = 0x3E;

class RecordFlowTest : public AssignmentFlowTest {
protected:
    void SetUp() override {
        AssignmentFlowTest::SetUp();
        recordPath = dir.filePath("record.xml").toStdString();
        memory = dir.filePath("emulator-state").toStdString();
    }
    void TearDown() override {
        window.reset();
        AssignmentFlowTest::TearDown();
    }

    // A new run of the program: the keyboard comes back from its memory file, the window from its
    // record. The transcript then holds only what the new run sent at start.
    void Run() {
        window.reset();
        run = std::make_unique<EmulatedKeyboard>(EmulatorLog(), memory);
        runBackend = std::make_unique<TranscriptBackend>(*run, log);
        backendInUse = runBackend.get();
        log.clear();
        Start(false);
    }
    KeyboardFirmware& Firmware() { return run->firmware(); }

    static QTabWidget* Tabs(MacroRecordDlg& dlg) {
        return dlg.findChild<QTabWidget*>("tab_macro_mode_selection");
    }
    static QComboBox* Combo(MacroRecordDlg& dlg, const char* name) {
        return dlg.findChild<QComboBox*>(name);
    }

    // W a recorded macro, Caps Lock → Left Ctrl, F1 → Volume up, F2 the chord Copy; in profile 2.
    void AssignEachKind() {
        Pick("cmb_profile", 1);
        ClickKey(kW, [](MacroRecordDlg& dlg) {
            ClickIn(dlg, "groupAdd");
            QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"),
                              Qt::LeftButton);
            ClickIn(dlg, "chk_macro_no_delay");
            ClickIn(dlg, "chk_macro_record");
            Press(dlg, QEvent::KeyPress, Qt::Key_R, 19);
            Press(dlg, QEvent::KeyRelease, Qt::Key_R, 19);
            ClickIn(dlg, "chk_macro_record");
            ClickIn(dlg, "btnOK");
        });
        ClickKey(kCapsLock, [](MacroRecordDlg& dlg) {
            Tabs(dlg)->setCurrentIndex(AssignmentPageSingleKey);
            ClickIn(dlg, "btn_single_capture");
            Press(dlg, QEvent::KeyPress, Qt::Key_Control, 29);
            Press(dlg, QEvent::KeyRelease, Qt::Key_Control, 29);
            ClickIn(dlg, "btnOK");
        });
        ClickKey(kF1, [](MacroRecordDlg& dlg) {
            Tabs(dlg)->setCurrentIndex(AssignmentPageMediaKey);
            Combo(dlg, "cmb_media_keys")->setCurrentIndex(4);  // Volume up
            ClickIn(dlg, "btnOK");
        });
        ClickKey(kF2, [](MacroRecordDlg& dlg) {
            Tabs(dlg)->setCurrentIndex(AssignmentPageFunction);
            Combo(dlg, "cmb_function_keys")->setCurrentIndex(0);  // Copy (Ctrl+C)
            ClickIn(dlg, "btnOK");
        });
    }

    void ExpectDetails() {
        CoordButtonImage* p = window->keyboardImage();
        EXPECT_EQ(p->MarkOf(kW), KeyMark::Macro);
        EXPECT_EQ(p->WordsOf(kW), "W — macro “Group 0”, 1 key press, repeated 1×");
        EXPECT_EQ(p->MarkOf(kCapsLock), KeyMark::Remap);
        EXPECT_EQ(p->WordsOf(kCapsLock), "Caps Lock → Ctrl Left");
        EXPECT_EQ(p->MarkOf(kF1), KeyMark::Media);
        EXPECT_EQ(p->WordsOf(kF1), "F1 → Volume up");
        EXPECT_EQ(p->MarkOf(kF2), KeyMark::Chord);
        EXPECT_EQ(p->WordsOf(kF2), "F2 — shortcut “Copy (Ctrl+C)”");
        EXPECT_EQ(p->MarkOf(kF5), KeyMark::None);
    }

    std::string memory;
    std::unique_ptr<EmulatedKeyboard> run;
    std::unique_ptr<TranscriptBackend> runBackend;
};

TEST_F(RecordFlowTest, EachKindIsShownAfterARestartAndTheDialogOpensOnIt) {
    Run();
    AssignEachKind();
    Pick("cmb_led_mode", 4);
    ExpectDetails();

    Run();
    // As the user left it: profile 2 selected and switched to, mode 4 shown, nothing else sent.
    EXPECT_EQ(Widget<QComboBox>("cmb_profile", "combobox")->currentIndex(), 1);
    EXPECT_EQ(Widget<QComboBox>("cmb_led_mode", "combobox")->currentIndex(), 4);
    EXPECT_EQ(Sets(),
              (std::vector<std::string>{"07 FC 02 00 00 00 00 00", "07 FB 01 00 00 00 00 00"}));
    ExpectDetails();

    ClickKey(kW, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(Tabs(dlg)->currentIndex(), AssignmentPageMacro);
        EXPECT_EQ(dlg.groupList()->SelectedRow(), 0);
        ClickIn(dlg, "btnCancel");
    });
    ClickKey(kCapsLock, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(Tabs(dlg)->currentIndex(), AssignmentPageSingleKey);
        EXPECT_EQ(dlg.findChild<QLabel*>("edit_single_key")->text(), "Ctrl Left");
        EXPECT_EQ(dlg.capturedSingleKey(), 224);
        ClickIn(dlg, "btnCancel");
    });
    ClickKey(kF1, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(Tabs(dlg)->currentIndex(), AssignmentPageMediaKey);
        EXPECT_EQ(Combo(dlg, "cmb_media_keys")->currentIndex(), 4);
        ClickIn(dlg, "btnCancel");
    });
    ClickKey(kF2, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(Tabs(dlg)->currentIndex(), AssignmentPageFunction);
        EXPECT_EQ(Combo(dlg, "cmb_function_keys")->currentIndex(), 0);
        ClickIn(dlg, "btnCancel");
    });

    // The macro gone from the library: the dialog offers it back as a group.
    QFile::remove(QString::fromStdString(MacroLibrary::DefaultPath()));
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    ClickKey(kW, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(dlg.library().GroupCount(), 1);
        EXPECT_EQ(dlg.groupList()->SelectedRow(), 0);
        ClickIn(dlg, "btnCancel");
    });
    const auto asked = ModalSeam::TakeQuestions();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked.back().text.contains("no longer in the library"));
}

QColor BadgeColour(CoordButtonImage& picture, uint8_t code) {
    for (const CoordKey& k : picture.Keys())
        if (k.id == code) {
            const QRectF key(k.left, k.top, qreal(k.right) - k.left, qreal(k.bottom) - k.top);
            // Where the picture draws it: the picture scales with the window.
            const QPointF at = picture.PictureTransform().map(
                KeyMarkPainter::BadgeRect(key).center() + QPointF(0, 3));
            return picture.grab().toImage().pixelColor(at.toPoint());
        }
    return {};
}

TEST_F(RecordFlowTest, TheKeysSayWhatTheyDoInBothLanguages) {
    Run();
    AssignEachKind();
    CoordButtonImage& picture = *window->keyboardImage();
    // Each kind its own badge.
    std::vector<QRgb> colours;
    for (uint8_t code : {kW, kCapsLock, kF1, kF2})
        colours.push_back(BadgeColour(picture, code).rgb());
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_NE(BadgeColour(picture, kW), BadgeColour(picture, 0x08));  // E: no badge

    // The tooltip and the accessible description carry the words.
    for (const CoordKey& k : picture.Keys())
        if (k.id == kF1) QTest::mouseMove(&picture, CoordButtonImage::KeyRect(k).center());
    EXPECT_EQ(picture.toolTip(), "F1 → Volume up");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&picture);
    QString description;
    for (int i = 0; i < iface->childCount(); ++i) {
        if (iface->child(i)->text(QAccessible::Name) == "W")
            description = iface->child(i)->text(QAccessible::Description);
    }
    EXPECT_EQ(description, "W — macro “Group 0”, 1 key press, repeated 1×");

    UiLanguage::Install(SourceResources(), "lang_cn");
    EXPECT_EQ(picture.WordsOf(kW), "W — 宏“Group 0”，1 次按键，重复 1 次");
    EXPECT_EQ(picture.WordsOf(kF1), "F1 → 音量加");
    EXPECT_EQ(picture.WordsOf(kF2), "F2 — 快捷键“复制 (Ctrl+C)”");
    UiLanguage::Install(SourceResources(), "lang_en");
}

TEST_F(RecordFlowTest, AKeyboardChangedElsewhereIsShownAsItReadsBack) {
    Run();
    AssignEachKind();
    window.reset();
    {
        // Another program frees Caps Lock and gives F5 a slot while kbdconf is not running.
        EmulatedKeyboard elsewhere(EmulatorLog(), memory);
        KeyboardFirmware::Profile& p = elsewhere.firmware().profile(1);
        for (auto& s : p.remaps)
            if (s.owner == kCapsLock) s = {kF5, 0x52};
        ASSERT_TRUE(EmulatorMemory::Save(memory, elsewhere.firmware()));
    }
    Run();
    CoordButtonImage* picture = window->keyboardImage();
    EXPECT_EQ(picture->MarkOf(kCapsLock), KeyMark::None);
    EXPECT_EQ(picture->MarkOf(kF5), KeyMark::Unknown);
    EXPECT_EQ(picture->WordsOf(kF5), "F5 — assigned elsewhere");
    EXPECT_EQ(picture->MarkOf(kW), KeyMark::Macro);
    EXPECT_EQ(Sets().size(), 2u);  // the switch and the read-back: nothing on the record's word

    // The dialog knows nothing of F5: the macro tab with nothing chosen, and OK stays open.
    ClickKey(kF5, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(Tabs(dlg)->currentIndex(), AssignmentPageMacro);
        EXPECT_EQ(dlg.groupList()->SelectedRow(), -1);
        ClickIn(dlg, "btnOK");
        EXPECT_TRUE(dlg.isVisible());
        // The single-key tab without a key asks before it disables the key; Cancel stays.
        Tabs(dlg)->setCurrentIndex(AssignmentPageSingleKey);
        ClickIn(dlg, "btnOK");
        EXPECT_TRUE(dlg.isVisible());
        ClickIn(dlg, "btnCancel");
    });
    const auto asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Choose a macro group for the key first.");
    EXPECT_TRUE(asked[1].text.startsWith("No key was pressed"));
}

// W holds a group; its delay is changed in the dialog and the dialog cancelled: the group is still
// the key's group, in an older version, and is never added a second time.
TEST_F(RecordFlowTest, AnEditedGroupStaysTheKeysGroupAndItsKeysAreOfferedTheNewVersion) {
    Run();
    AssignEachKind();
    ModalSeam::TakeQuestions();
    CoordButtonImage* picture = window->keyboardImage();
    const auto editDelay = [](MacroRecordDlg& dlg, const char* delay) {
        if (dlg.groupList()->SelectedRow() < 0)
            QTest::mouseClick(dlg.groupList()->Row(0)->FindChild("group_name", "edit"),
                              Qt::LeftButton);
        EXPECT_TRUE(
            dlg.findChild<QLabel*>("macro_status")->text().contains("Used by W in profile 2"))
            << dlg.findChild<QLabel*>("macro_status")->text().toStdString();
        auto* cell = qobject_cast<QLineEdit*>(dlg.eventList()->Row(0)->FindChild("key_delay"));
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, delay);
        ClickIn(dlg, "btnCancel");
    };
    const QString offer =
        "The macro “Group 0” changed. Write the new version to W in profile 2? Cancel keeps the "
        "keys as they are.";

    ModalSeam::QueueAnswer(ModalSeam::IdCancel);  // keep W as it is
    ClickKey(kW, [&](MacroRecordDlg& dlg) { editDelay(dlg, "500"); });
    auto asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, offer);
    EXPECT_EQ(picture->MarkOf(kW), KeyMark::MacroOlder);
    EXPECT_EQ(picture->WordsOf(kW),
              "W holds an older version of “Group 0” (1 key press, repeated 1×)");

    // Opened again: the same group, no duplicate, and the choice between the versions.
    ModalSeam::QueueAnswer(ModalSeam::IdCancel);
    ClickKey(kW, [](MacroRecordDlg& dlg) {
        EXPECT_EQ(dlg.library().GroupCount(), 1);
        EXPECT_EQ(dlg.groupList()->SelectedRow(), 0);
        EXPECT_TRUE(dlg.findChild<QLabel*>("macro_status")
                        ->text()
                        .contains("OK writes the current version."));
        ClickIn(dlg, "btnCancel");
    });
    asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              "W holds an older version of “Group 0”. Write the current version to W? Cancel keeps "
              "the key as it is.");

    // Edited from another key: W is offered the new version and gets it.
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    ClickKey(kF5, [&](MacroRecordDlg& dlg) { editDelay(dlg, "700"); });
    asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, offer);
    EXPECT_EQ(asked[1].text, "1 of 1 keys written and confirmed by the keyboard.");
    EXPECT_EQ(picture->MarkOf(kW), KeyMark::Macro);
    ASSERT_NE(window->record().SlotOfKey(kW), nullptr);
    EXPECT_EQ(window->record().SlotOfKey(kW)->events[0].delay, "700");
    EXPECT_EQ(picture->MarkOf(kF5), KeyMark::None);

    // The older version's question answered OK writes the current one at once.
    ModalSeam::QueueAnswer(ModalSeam::IdCancel);
    ClickKey(kF5, [&](MacroRecordDlg& dlg) { editDelay(dlg, "900"); });
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    ClickKey(kW, [](MacroRecordDlg&) {});
    EXPECT_EQ(picture->MarkOf(kW), KeyMark::Macro);
    EXPECT_EQ(window->record().SlotOfKey(kW)->events[0].delay, "900");
}

bool SameSlots(const KeyboardFirmware& a, const KeyboardFirmware& b) {
    for (int p = 0; p < kProfileCount; ++p)
        for (int i = 0; i < kSlotCount; ++i) {
            const auto &ma = a.profile(p).macros[i], &mb = b.profile(p).macros[i];
            const auto &ra = a.profile(p).remaps[i], &rb = b.profile(p).remaps[i];
            if (ma.owner != mb.owner || ma.image.bytes != mb.image.bytes || ra.owner != rb.owner ||
                ra.target != rb.target)
                return false;
        }
    for (int m = 0; m < kLedModeCount; ++m)
        if (!(a.lighting(m) == b.lighting(m))) return false;
    return a.activeProfile() == b.activeProfile();
}

TEST_F(RecordFlowTest, AFactoryResetCanBeUndone) {
    Run();
    AssignEachKind();
    Pick("cmb_led_mode", 2);
    const KeyboardFirmware before = Firmware();

    ModalSeam::TakeQuestions();
    ModalSeam::QueueAnswer(ModalSeam::IdOk);  // reset
    ModalSeam::QueueAnswer(ModalSeam::IdOk);  // write back the setup held before
    Click("btn_restore_factory");
    const auto asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[1].text.contains("4 assigned keys"));
    EXPECT_EQ(asked[2].text,
              "4 of 4 keys written and confirmed by the keyboard.\nLighting written.");
    EXPECT_EQ(asked[2].notice, NoticeKind::Success);  // a complete restore is no warning
    EXPECT_TRUE(SameSlots(Firmware(), before));
    ExpectDetails();
    EXPECT_EQ(Widget<QComboBox>("cmb_led_mode", "combobox")->currentIndex(), 2);
    EXPECT_EQ(Widget<QComboBox>("cmb_profile", "combobox")->currentIndex(), 1);
}

TEST_F(RecordFlowTest, ASetupFileGoesRoundAndAnotherModelIsAskedAbout) {
    Run();
    AssignEachKind();
    const KeyboardFirmware before = Firmware();
    const QString setup = dir.filePath("my-setup.xml");
    ModalSeam::QueueFileName(setup);
    window->record().SaveSetup();
    ASSERT_TRUE(QFile::exists(setup));
    auto* notice = window->findChild<QLabel*>("notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Keyboard setup saved: " + setup);
    EXPECT_EQ(notice->property("kind").toString(), "success");
    // Saving over it asks first, and Return answers Cancel: the file stays as it was.
    ModalSeam::TakeQuestions();
    ModalSeam::QueueFileName(setup);
    window->record().SaveSetup();
    const auto replace = ModalSeam::TakeQuestions();
    ASSERT_EQ(replace.size(), 2u);
    EXPECT_EQ(replace[1].text, "“my-setup.xml” already exists. Replace it?");
    EXPECT_EQ(replace[1].defaultAnswer, ModalSeam::IdCancel);

    ModalSeam::QueueAnswer(ModalSeam::IdOk);      // reset
    ModalSeam::QueueAnswer(ModalSeam::IdCancel);  // no write-back now
    Click("btn_restore_factory");
    EXPECT_EQ(window->keyboardImage()->MarkOf(kW), KeyMark::None);

    // From another model: asked first; Cancel writes nothing.
    SetupLoad other = LoadSetupFile(setup.toStdString());
    other.keyboard->id.pid = 0x1234;
    const QString otherPath = dir.filePath("other.xml");
    ASSERT_TRUE(SaveSetupFile(otherPath.toStdString(), *other.keyboard, FileRole::NamedByUser));
    ModalSeam::TakeQuestions();
    log.clear();
    ModalSeam::QueueFileName(otherPath);
    window->record().LoadSetup();
    ASSERT_EQ(ModalSeam::TakeQuestions().back().text.left(44),
              "This setup was saved from another keyboard m");
    EXPECT_TRUE(Sets().empty());

    ModalSeam::QueueFileName(setup);
    window->record().LoadSetup();
    Settle();
    EXPECT_TRUE(SameSlots(Firmware(), before));
    ExpectDetails();

    // A file that is no setup says so and sends nothing.
    const QString junk = dir.filePath("junk.xml");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<group/>");
    f.close();
    log.clear();
    ModalSeam::TakeQuestions();
    ModalSeam::QueueFileName(junk);
    window->record().LoadSetup();
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(ModalSeam::TakeQuestions().back().text,
              "The file " + junk + " is not a keyboard setup.");
}

}  // namespace
