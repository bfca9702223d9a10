#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include "MacroDialogFixture.h"

namespace {

QString Text(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

TEST_F(MacroDialogTest, FirstOpeningShowsTheDefaults) {
    Open();
    EXPECT_EQ(W<QTabWidget>("tab_macro_mode_selection")->currentIndex(), 0);
    EXPECT_EQ(Text(W("edit_macro_repeat_times")), "1");
    EXPECT_EQ(Text(W("edit_macro_delay_time")), "10");
    EXPECT_FALSE(W("edit_macro_delay_time")->isEnabled());
    EXPECT_TRUE(W<QAbstractButton>("chk_macro_realy_delay")->isChecked());
    EXPECT_FALSE(W<QAbstractButton>("chk_macro_fixed_delay")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("chk_macro_record")->isChecked());
    EXPECT_EQ(Text(W("chk_macro_record")), "Start record");
    EXPECT_EQ(Text(W("text_recording_keys")), "F1");
    EXPECT_EQ(dlg->eventList()->RowCount(), 0);
    EXPECT_EQ(W<QComboBox>("cmb_media_keys")->currentIndex(), 0);
    // Listening, but the keys go their ordinary way until recording starts.
    EXPECT_TRUE(KeyboardHook::Instance().HasListeners());
    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    // Showing the remembered group is the only thing opening writes, and it changes no value.
    EXPECT_EQ(StoredState().Serialize(), AssignmentDialogState().Serialize());
}

TEST_F(MacroDialogTest, RecordingAPressAndReleaseInEachDelayMode) {
    struct Case {
        const char* box;
        const char* first;
    };
    for (Case c : {Case{"chk_macro_realy_delay", "4/A/0/120"},
                   {"chk_macro_fixed_delay", "4/A/0/10"},
                   {"chk_macro_no_delay", "4/A/0/0"}}) {
        WriteLibrary({{"Group 0", {}}});
        Open();
        Click(c.box);
        SelectGroup(0);
        Click("chk_macro_record");
        ASSERT_TRUE(W<QCheckBox>("chk_macro_record")->isChecked());
        EXPECT_EQ(Text(W("chk_macro_record")), "Stop record");
        W<QLineEdit>("edit_macro_repeat_times")->setFocus();
        Press(Qt::Key_A, 30, "a");
        clock.now += 120;
        Release(Qt::Key_A, 30, "a");
        EXPECT_EQ(Events(), (std::vector<std::string>{c.first, "4/A/1/0"})) << c.box;
        // The keys went into the macro and nowhere else.
        EXPECT_EQ(Text(W("edit_macro_repeat_times")), "1");
        EXPECT_EQ(OnDisk().groups[0].events.size(), 2u);
        EXPECT_EQ(dlg->eventList()->RowCount(), 2);
        EXPECT_EQ(Text(dlg->eventList()->Row(1)->FindChild("key_state", "text")), "key up");
        dlg.reset();
    }
}

TEST_F(MacroDialogTest, AReleaseFirstAndUnknownKeysAreSwallowedWithoutAnEvent) {
    WriteLibrary({{"g", {}}});
    Open();
    SelectGroup(0);
    Click("chk_macro_record");
    Release(Qt::Key_A, 30, "a");
    Press(Qt::Key_unknown, 84);
    EXPECT_TRUE(Events().empty());
}

TEST_F(MacroDialogTest, TheRecordBoxNeedsASelectedGroup) {
    WriteLibrary({{"g", {}}});
    Open();
    dlg->groupList()->SetSelectedRow(-1);
    Click("chk_macro_record");
    EXPECT_FALSE(W<QCheckBox>("chk_macro_record")->isChecked());
    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    W<QLineEdit>("edit_macro_repeat_times")->setFocus();
    TypeA();
    EXPECT_TRUE(Events().empty());
}

TEST_F(MacroDialogTest, LeavingTheMacroTabEndsTheRecordingAndTheControlSaysSo) {
    WriteLibrary({{"g", {}}});
    Open();
    SelectGroup(0);
    for (AssignmentPage away :
         {AssignmentPageMediaKey, AssignmentPageFunction, AssignmentPageSingleKey}) {
        Click("chk_macro_record");
        ShowTab(away);
        ShowTab(AssignmentPageMacro);
        EXPECT_FALSE(KeyboardHook::Instance().IsInstalled()) << away;
        EXPECT_FALSE(W<QCheckBox>("chk_macro_record")->isChecked()) << away;
        EXPECT_EQ(Text(W("chk_macro_record")), "Start record") << away;
        TypeA();
        EXPECT_TRUE(Events().empty()) << away;
    }
    EXPECT_EQ(StoredState().page, 0);
    // One click, as the control shows, records again.
    Click("chk_macro_record");
    TypeA();
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(MacroDialogTest, NewGroupsAreNamedInTheUsersLanguage) {
    WriteLibrary({});
    UiLanguage::Install(SourceResources(), "lang_cn");
    Open();
    Click("groupAdd");
    UiLanguage::Install(SourceResources(), "lang_en");
    Click("groupAdd");
    EXPECT_EQ(OnDisk().groups.at(0).name, "分组 0");
    EXPECT_EQ(OnDisk().groups.at(1).name, "Group 1");
}

// No keyboard trap: the tab takes one key after "Press a key…", then gives the keys back.
TEST_F(MacroDialogTest, TheSingleKeyTabTakesOneKeyAfterPressAKeyAndRemembersIt) {
    WriteLibrary({{"g", {}}});
    Open();
    ShowTab(AssignmentPageSingleKey);
    EXPECT_TRUE(KeyboardHook::Instance().IsInstalled());
    auto* start = W<QPushButton>("btn_single_capture");
    Press(Qt::Key_Control, 97);  // not started: not taken
    Release(Qt::Key_Control, 97);
    EXPECT_EQ(dlg->capturedSingleKey(), 0);

    Click("btn_single_capture");
    EXPECT_TRUE(start->isChecked());
    Press(Qt::Key_Control, 97);
    Release(Qt::Key_Control, 97);
    EXPECT_EQ(Text(W("edit_single_key")), "Ctrl Right");
    EXPECT_EQ(dlg->capturedSingleKey(), 0xE4);
    EXPECT_EQ(StoredState().sgcode, 0xE4);
    EXPECT_FALSE(start->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), start);
    // Where the focus is, a screen reader hears the key taken; asked again, the button says what it does.
    const auto description = [start] {
        return QAccessible::queryAccessibleInterface(start)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(), "Captured key: Ctrl Right");

    // Escape, once asked for, is just the key captured; a key without a name captures nothing.
    Click("btn_single_capture");
    EXPECT_TRUE(description().startsWith("The next key you press"));
    Press(Qt::Key_Escape, 1);
    Release(Qt::Key_Escape, 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(Text(W("edit_single_key")), "Esc");
    EXPECT_EQ(description(), "Captured key: Esc");
    Click("btn_single_capture");
    Press(Qt::Key_unknown, 84);
    Release(Qt::Key_unknown, 84);
    EXPECT_EQ(Text(W("edit_single_key")), "Esc");
    EXPECT_EQ(dlg->capturedSingleKey(), 0);
    EXPECT_TRUE(Events().empty());

    // Not asked for, Escape leaves the dialog as everywhere.
    QTest::keyClick(start, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultCancel);
}

TEST_F(MacroDialogTest, RecordingStopsWhereTheKeyIsFullAndLaterKeysChangeNoSetting) {
    std::vector<std::string> almost;
    for (int i = 0; i < 40; ++i) almost.insert(almost.end(), {"4:0:10", "4:1:10"});
    WriteLibrary({{"g", almost}});
    Open();
    SelectGroup(0);
    EXPECT_EQ(Text(W("macro_meter")), "40 of 41 key presses");
    Click("chk_macro_record");
    auto* repeat = W<QLineEdit>("edit_macro_repeat_times");
    repeat->setFocus();
    repeat->selectAll();
    TypeA();
    const auto questions = ModalSeam::TakeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Recording stopped: a macro holds up to 41 key presses.");
    EXPECT_EQ(questions[0].caption, "Warning");
    EXPECT_EQ(Events().size(), 82u);
    EXPECT_EQ(Text(W("macro_meter")), "41 of 41 key presses");
    EXPECT_FALSE(W<QCheckBox>("chk_macro_record")->isChecked());
    EXPECT_EQ(Text(W("chk_macro_record")), "Start record");
    // The user types on, believing it still records: nothing of the dialog changes.
    Press(Qt::Key_2, 3, "2");
    Release(Qt::Key_2, 3, "2");
    Press(Qt::Key_7, 8, "7");
    Release(Qt::Key_7, 8, "7");
    EXPECT_EQ(repeat->text(), "1");
    EXPECT_EQ(StoredState().repeat, 1);
    EXPECT_EQ(Events().size(), 82u);
    // Started again on the full group, the first key ends it at once and goes nowhere.
    Click("chk_macro_record");
    repeat->setFocus();
    Press(Qt::Key_7, 8, "7");
    EXPECT_EQ(repeat->text(), "1");
    EXPECT_FALSE(W<QCheckBox>("chk_macro_record")->isChecked());
    EXPECT_EQ(ModalSeam::TakeQuestions().size(), 1u);
}

TEST_F(MacroDialogTest, ASecondRecordingAppendsWithoutThePauseOrAStrayRelease) {
    WriteLibrary({{"g", {"5:0:30", "5:1:0"}}});
    Open();
    SelectGroup(0);
    // Shift is held down before Start record and let go after the first key.
    Press(Qt::Key_Shift, 42);
    Click("chk_macro_record");
    clock.now += 75'000;
    Press(Qt::Key_A, 30, "a");
    clock.now += 40;
    Release(Qt::Key_Shift, 42);
    clock.now += 60;
    Release(Qt::Key_A, 30, "a");
    EXPECT_EQ(Events(), (std::vector<std::string>{"5/B/0/30", "5/B/1/0", "4/A/0/100", "4/A/1/0"}));
    EXPECT_EQ(OnDisk().groups[0], dlg->library().groups[0]);
}

TEST_F(MacroDialogTest, GroupButtonsMoveTheSelectionAsSpecified) {
    WriteLibrary({{"a", {}}, {"b", {}}, {"c", {"5:0:0"}}, {"d", {}}, {"e", {}}});
    Open();
    auto* list = dlg->groupList();
    SelectGroup(2);
    Click("groupAdd");
    EXPECT_EQ(dlg->library().GroupCount(), 6);
    EXPECT_EQ(dlg->library().groups[5].name, "Group 5");
    // The new group is selected and shown, and the next recording goes into it.
    EXPECT_EQ(list->SelectedRow(), 5);
    EXPECT_EQ(dlg->eventList()->RowCount(), 0);
    EXPECT_EQ(StoredState().groupsel, 5);
    Click("chk_macro_record");
    TypeA();
    Click("chk_macro_record");
    EXPECT_EQ(Events(5).size(), 2u);
    EXPECT_EQ(Events(2).size(), 1u);

    SelectGroup(5);
    Click("groupDel");
    EXPECT_EQ(list->SelectedRow(), 4);
    EXPECT_EQ(OnDisk().GroupCount(), 5);

    list->SetSelectedRow(-1);
    Click("groupDel");  // no selection: the last group goes
    EXPECT_EQ(dlg->library().GroupCount(), 4);
    EXPECT_EQ(dlg->library().groups[3].name, "d");
    EXPECT_EQ(dlg->eventList()->RowCount(), 0);
}

TEST_F(MacroDialogTest, RenamingSavesEveryKeystrokeWithoutRebuilding) {
    WriteLibrary({{"a", {"4:0:0"}}, {"b", {}}});
    Open();
    SelectGroup(0);
    auto* name =
        qobject_cast<QLineEdit*>(dlg->groupList()->Row(1)->FindChild("group_name", "edit"));
    QTest::mouseDClick(name, Qt::LeftButton);
    ASSERT_TRUE(name->hasFocus());
    name->end(false);
    QTest::keyClicks(name, "xy");
    EXPECT_EQ(OnDisk().groups[1].name, "bxy");
    EXPECT_EQ(name->cursorPosition(), 3);
}

// A name is typed only once renaming started: by New group, F2 or a double click, never by a
// click on the selected group; Return and Escape end it and give the keys back to the list.
TEST_F(MacroDialogTest, NamesAreTypedAfterNewGroupF2OrADoubleClickOnly) {
    WriteLibrary({{"a", {"4:0:0"}}, {"b", {}}});
    Open();
    auto* view = dlg->groupList()->view();
    auto nameBox = [&](int row) {
        return qobject_cast<QLineEdit*>(
            dlg->groupList()->Row(row)->FindChild("group_name", "edit"));
    };
    SelectGroup(0);
    SelectGroup(0);  // a second click on the selected group
    EXPECT_TRUE(nameBox(0)->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), view);  // where the arrow keys choose a group
    QTest::keyClicks(QApplication::focusWidget(), "zz");
    EXPECT_EQ(OnDisk().groups[0].name, "a");

    // New group: the name typed next, spaces and all, is the new group's.
    Click("groupAdd");
    ASSERT_EQ(QApplication::focusWidget(), nameBox(2));
    EXPECT_EQ(nameBox(2)->selectedText(), "Group 2");
    QTest::keyClicks(QApplication::focusWidget(), "Fire ball");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(OnDisk().GroupCount(), 3);
    EXPECT_EQ(OnDisk().groups[2].name, "Fire ball");
    EXPECT_TRUE(nameBox(2)->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), view);

    // F2 renames the selected group; Escape ends the renaming, keeping what was typed, and the
    // dialog stays.
    SelectGroup(0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), nameBox(0));
    QTest::keyClicks(nameBox(0), "Hello");
    QTest::keyClick(nameBox(0), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(OnDisk().groups[0].name, "Hello");
    EXPECT_TRUE(nameBox(0)->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), view);

    // A double click renames the group under the mouse, and selects it.
    QTest::mouseDClick(nameBox(1), Qt::LeftButton);
    EXPECT_EQ(dlg->groupList()->SelectedRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), nameBox(1));
    EXPECT_EQ(nameBox(1)->selectedText(), "b");
}

TEST_F(MacroDialogTest, EventButtonsWithAndWithoutASelection) {
    WriteLibrary({{"g", {"4:0:1", "5:0:2", "6:0:3"}}});
    Open();
    SelectGroup(0);
    auto* list = dlg->eventList();
    Click("item_up");  // no selection: nothing
    Click("item_down");
    EXPECT_EQ(Events()[0], "4/A/0/1");
    list->SetSelectedRow(1);
    Click("item_up");
    EXPECT_EQ(OnDisk().groups[0].events[0].code, "5");
    EXPECT_EQ(list->SelectedRow(), 0);
    Click("item_up");  // first row: nothing
    EXPECT_EQ(Events()[0], "5/B/0/2");
    list->SetSelectedRow(2);
    Click("item_down");  // last row: nothing visible
    EXPECT_EQ(Events()[2], "6/C/0/3");
    EXPECT_EQ(list->SelectedRow(), 2);
    list->SetSelectedRow(-1);
    Click("item_delete");  // no selection: the last event
    EXPECT_EQ(Events().size(), 2u);
    Click("item_clear");
    EXPECT_TRUE(OnDisk().groups[0].events.empty());
    EXPECT_EQ(OnDisk().GroupCount(), 1);
}

TEST_F(MacroDialogTest, DelayCellsTakeWhatTheKeyboardHoldsAndShowWhatItPlays) {
    MacroLibrary lib(Path("macro.xml"));
    lib.AddGroup("g");
    lib.groups[0].AddEvent(4, 0, "A", 120);
    lib.groups[0].AddEvent(4, 1, "A", 0);
    lib.groups[0].events[1].delay = "12ms";  // edited by hand
    ASSERT_TRUE(lib.Save());
    Open();
    SelectGroup(0);
    auto cell = [&](int row, const char* name) {
        return dlg->eventList()->Row(row)->FindChild(name);
    };
    auto* delay = qobject_cast<QLineEdit*>(cell(0, "key_delay"));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->text(), "120");
    EXPECT_EQ(Text(cell(0, "key_delay_played")), "");
    // A text that is no number loads and stays; the cell says what the keyboard makes of it.
    EXPECT_EQ(Text(cell(1, "key_delay")), "12ms");
    EXPECT_EQ(Text(cell(1, "key_delay_played")), "→ 10 ms");
    struct Case {
        const char* typed;
        const char* kept;
        const char* played;
        bool refused;
    };
    for (Case c : {Case{"250", "250", "", false},
                   {"5", "5", "→ 10 ms", false},
                   {"333", "333", "→ 300 ms", false},
                   {"4bc", "4", "→ 10 ms", true},
                   {"99999", "9999", "→ 9000 ms", true},
                   {"-3", "9999", "→ 9000 ms", true}}) {
        delay->setFocus();
        delay->selectAll();
        QTest::keyClicks(delay, c.typed);
        EXPECT_EQ(OnDisk().groups[0].events[0].delay, c.kept) << c.typed;
        EXPECT_EQ(delay->text(), c.kept) << c.typed;
        EXPECT_EQ(Text(cell(0, "key_delay_played")), c.played) << c.typed;
        EXPECT_EQ(delay->toolTip().isEmpty(), !c.refused) << c.typed;
    }
    EXPECT_EQ(OnDisk().groups[0].events[1].delay, "12ms");
    EXPECT_EQ(delay->toolTip(), "A delay is a whole number of milliseconds from 0 to 31000.");
}

TEST_F(MacroDialogTest, HeaderClicksMoveTheMarksButNeverTheRows) {
    WriteLibrary({{"g", {"5:0:0", "4:0:0"}}});
    Open();
    SelectGroup(0);
    auto* view = W<QTreeView>("key_info");
    emit view->header()->sectionClicked(1);
    EXPECT_EQ(view->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    emit view->header()->sectionClicked(1);
    EXPECT_EQ(view->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Text(dlg->eventList()->Row(0)->FindChild("key_code", "text")), "5");
    EXPECT_EQ(Events()[0], "5/B/0/0");
}

TEST_F(MacroDialogTest, ConfirmingEachTabFillsTheImage) {
    WriteLibrary({{"g", {"4:0:100", "4:1:0"}}});
    State().page = AssignmentPageMacro;
    Open();
    SelectGroup(0);
    Click("btnOK");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultConfirmed);
    const std::array<uint8_t, 8> macro = {0, 0, 0x3A, 1, 4, 0x0A, 4, 0x81};
    EXPECT_TRUE(std::equal(macro.begin(), macro.end(), image.bytes.begin()));

    image.Clear();
    Open();
    ShowTab(AssignmentPageSingleKey);
    Click("btn_single_capture");
    Press(Qt::Key_B, 48, "b");
    Click("btnOK");
    EXPECT_EQ(image[2], 5);
    EXPECT_EQ(image[3], 0);

    image.Clear();
    Open();  // the remembered single key is a hint, not a choice: OK asks to disable the key
    EXPECT_EQ(Text(W("edit_single_key")), "Press a key (last time: B)");
    ModalSeam::QueueAnswer(ModalSeam::IdOk);
    Click("btnOK");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultConfirmed);
    EXPECT_EQ(image[2], 0);

    image.Clear();
    Open();
    ShowTab(AssignmentPageMediaKey);
    W<QComboBox>("cmb_media_keys")->setCurrentIndex(6);  // Mute, 226
    Click("btnOK");
    EXPECT_EQ(image[2], 226);
    EXPECT_EQ(image[3], 0);

    image.Clear();
    Open();
    ShowTab(AssignmentPageFunction);
    Click("btnOK");  // Copy (Ctrl+C): 224, 6
    const std::array<uint8_t, 12> chord = {0, 0,    0x3A, 1,    224,  0x45,
                                           6, 0x45, 0x06, 0x81, 0xE0, 0x81};
    EXPECT_TRUE(std::equal(chord.begin(), chord.end(), image.bytes.begin()));
}

TEST_F(MacroDialogTest, DeleteAndCancelLeaveTheImageAlone) {
    Open();
    Click("btnDelete");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultDelete);
    Open();
    Click("btnCancel");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultCancel);
    Open();
    static_cast<QDialog*>(dlg.get())->reject();
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultCancel);
    EXPECT_EQ(image.bytes, KeyAssignment().bytes);
}

TEST_F(MacroDialogTest, ClosingTakesTheListenerAndTheHookAway) {
    Open();
    dlg.reset();
    EXPECT_FALSE(KeyboardHook::Instance().IsInstalled());
    EXPECT_FALSE(KeyboardHook::Instance().HasListeners());
}

TEST_F(MacroDialogTest, DelayModesAndTheFixedDelay) {
    // A mode no option stands for (a hand-edited store.xml): none is chosen, the box is off.
    State().dlymode = -1;
    Open();
    for (const char* option :
         {"chk_macro_realy_delay", "chk_macro_fixed_delay", "chk_macro_no_delay"}) {
        ASSERT_NE(W<QRadioButton>(option), nullptr)
            << option;  // one choice of three, and it looks so
        EXPECT_FALSE(W<QRadioButton>(option)->isChecked()) << option;
    }
    EXPECT_FALSE(W("edit_macro_delay_time")->isEnabled());

    State().delay = 40;
    Open();
    auto* delay = W<QLineEdit>("edit_macro_delay_time");
    Click("chk_macro_fixed_delay");
    EXPECT_TRUE(delay->isEnabled());
    EXPECT_TRUE(W<QRadioButton>("chk_macro_fixed_delay")->isChecked());
    EXPECT_FALSE(W<QRadioButton>("chk_macro_realy_delay")->isChecked());
    EXPECT_EQ(delay->text(), "40");
    delay->selectAll();
    QTest::keyClicks(delay, "4bc");  // only what the keyboard can hold gets in
    EXPECT_EQ(delay->text(), "4");
    EXPECT_EQ(Text(W("macro_delay_played")), "→ 10 ms");  // what the keyboard will play
    QTest::keyClicks(delay, "0000");
    EXPECT_EQ(delay->text(), "4000");
    EXPECT_EQ(StoredState().delay, 4000);
    EXPECT_EQ(Text(W("macro_delay_played")), "");
    delay->selectAll();
    QTest::keyClicks(delay, "75");
    EXPECT_EQ(StoredState().delay, 75);
    Click("chk_macro_no_delay");
    EXPECT_EQ(delay->text(), "0");
    EXPECT_FALSE(delay->isEnabled());
    EXPECT_EQ(StoredState().dlymode, 2);
    Click("chk_macro_fixed_delay");
    EXPECT_EQ(delay->text(), "75");
}

// The keyboard's repeat byte holds 1-255, and 0 there would make the key a remap of itself:
// whatever else is typed is refused with the reason, never wrapped into the byte.
TEST_F(MacroDialogTest, TheRepeatFieldKeepsOneTo255AndSaysWhyItRefuses) {
    WriteLibrary({{"g", {"4:0:100", "4:1:0"}}});
    Open();
    SelectGroup(0);
    auto* repeat = W<QLineEdit>("edit_macro_repeat_times");
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
        const char* reason;
    };
    for (Case c : {Case{"255", "255", 255, ""},
                   {"300", "300", 30, "The repeat count must be 1–255, not 300."},
                   {"7", "7", 7, ""},
                   {"0", "0", 7, "The repeat count must be 1–255, not 0."},
                   {"", "", 7, "The repeat count must be 1–255."},
                   {"-1x2", "12", 12, ""}}) {
        repeat->selectAll();
        QTest::keyClick(repeat, Qt::Key_Backspace);
        QTest::keyClicks(repeat, c.typed);
        // Letters, signs and a fourth digit stay out; each keystroke in range is kept ("30" on the way to "300").
        EXPECT_EQ(repeat->text(), c.shown) << c.typed;
        EXPECT_EQ(StoredState().repeat, c.stored) << c.typed;
        EXPECT_EQ(Text(W("macro_status")), c.reason) << c.typed;
    }
    // OK with a refused count says why and keeps the dialog open on the field.
    repeat->selectAll();
    QTest::keyClicks(repeat, "256");
    Click("btnOK");
    const auto asked = ModalSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "The repeat count must be 1–255, not 256.");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(image[3], 0);
    repeat->selectAll();
    QTest::keyClicks(repeat, "2");
    Click("btnOK");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultConfirmed);
    EXPECT_EQ(image[3], 2);

    // Said in Chinese too.
    UiLanguage::Install(SourceResources(), "lang_cn");
    Open();
    W<QLineEdit>("edit_macro_repeat_times")->selectAll();
    QTest::keyClicks(W<QLineEdit>("edit_macro_repeat_times"), "0");
    EXPECT_EQ(Text(W("macro_status")), QString::fromUtf8("重复次数必须在 1–255 之间，不能是 0。"));
}

// A store.xml from an older kbdconf or a hand edit still opens: the count shown (and sent) is
// the nearest the keyboard holds, every other setting as stored, and the file is left as it is
// until the user changes something.
TEST_F(MacroDialogTest, AStoredRepeatOutOfRangeOpensClamped) {
    WriteLibrary({{"g", {"4:0:100", "4:1:0"}}});
    for (auto [stored, shown] : {std::pair{300, "255"}, {0, "1"}, {-4, "1"}, {65536, "255"}}) {
        const std::string file = "<?xml version=\"1.0\"?>\n<macro page=\"0\" repeat=\"" +
                                 std::to_string(stored) +
                                 "\" delay=\"40\" dlymode=\"1\" mediasel=\"3\" functsel=\"0\" "
                                 "sgcode=\"0\" groupsel=\"0\" />\n";
        QFile f(dir.filePath("store.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file.c_str());
        f.close();
        State() = AssignmentDialogState(Path("store.xml"));
        Open();
        EXPECT_EQ(Text(W("edit_macro_repeat_times")), shown) << stored;
        EXPECT_EQ(Text(W("edit_macro_delay_time")), "40") << stored;
        EXPECT_EQ(W<QComboBox>("cmb_media_keys")->currentIndex(), 3) << stored;
        EXPECT_EQ(Text(W("macro_status")), "") << stored;
        Click("btnOK");
        EXPECT_EQ(image[3], QString(shown).toInt()) << stored;
    }
}

TEST_F(MacroDialogTest, ImportAddsToTheLibraryAndExportWritesTheGroupOrTheLibrary) {
    WriteLibrary({{"a", {"4:0:0"}}, {"b", {"5:0:0"}}});
    Open();
    SelectGroup(1);
    // A name typed without extension gets the macro files' one.
    ModalSeam::QueueFileName(dir.filePath("out"));
    Click("groupExport");
    const QString exported = dir.filePath("out.mcr");
    MacroLibrary copy(exported.toStdString());
    ASSERT_TRUE(copy.Load());
    EXPECT_EQ(copy.groups, std::vector<MacroGroup>{dlg->library().groups[1]});
    auto questions = ModalSeam::TakeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Macro files (*.mcr);;All files (*)");
    EXPECT_TRUE(questions[0].start.endsWith("/b.mcr")) << questions[0].start.toStdString();

    // The whole library, over an existing file only after a yes.
    Click("groupAdd");
    for (int answer : {ModalSeam::IdCancel, ModalSeam::IdOk}) {
        ModalSeam::QueueFileName(exported);
        ModalSeam::QueueAnswer(answer);
        Click("groupExportAll");
        questions = ModalSeam::TakeQuestions();
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_TRUE(questions[0].start.endsWith("/kbdconf-macros.mcr"))
            << questions[0].start.toStdString();
        EXPECT_EQ(questions[1].text, "“out.mcr” already exists. Replace it?");
        ASSERT_TRUE(copy.Load());
        EXPECT_EQ(copy.GroupCount(), answer == ModalSeam::IdOk ? 3 : 1);
    }
    EXPECT_EQ(copy.groups, dlg->library().groups);

    // Another extension: nothing is written, and the user hears why.
    ModalSeam::QueueFileName(dir.filePath("out.MCR"));
    Click("groupExport");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.MCR")));
    EXPECT_EQ(ModalSeam::TakeQuestions().back().text,
              "Macro files end in .mcr: nothing was written.");

    // The Chinese filter keeps its old text.
    UiLanguage::Install(SourceResources(), "lang_cn");
    Click("groupExport");
    EXPECT_EQ(ModalSeam::TakeQuestions().at(0).text, "mcr文件(mcr) (*.mcr);;所有文件 (*)");
    UiLanguage::Install(SourceResources(), "lang_en");

    // Import adds the file's groups, a name in use numbered, and shows the first; Undo takes it back.
    const std::vector<MacroGroup> before = OnDisk().groups;
    MacroLibrary other(dir.filePath("in.mcr").toStdString());
    other.AddGroup("only");
    other.groups[0].AddEvent(7, 0, "D", 5);
    other.groups.push_back({"a", {}});
    ASSERT_TRUE(other.Save());
    ModalSeam::QueueFileName(dir.filePath("in.mcr"));
    Click("groupImport");
    std::vector<MacroGroup> expected = before;
    expected.push_back(other.groups[0]);
    expected.push_back({"a (2)", {}});
    EXPECT_EQ(OnDisk().groups, expected);
    EXPECT_EQ(dlg->groupList()->RowCount(), 5);
    EXPECT_EQ(dlg->groupList()->SelectedRow(), 3);
    EXPECT_EQ(dlg->eventList()->RowCount(), 1);
    Click("macroUndo");
    EXPECT_EQ(OnDisk().groups, before);
    Click("macroRedo");
    EXPECT_EQ(OnDisk().groups, expected);

    // A broken file changes nothing and says so.
    QFile broken(dir.filePath("broken.mcr"));
    broken.open(QIODevice::WriteOnly);
    broken.write("<group><items name=\"x\">");
    broken.close();
    ModalSeam::TakeQuestions();
    ModalSeam::QueueFileName(broken.fileName());
    Click("groupImport");
    EXPECT_EQ(OnDisk().groups, expected);
    EXPECT_EQ(ModalSeam::TakeQuestions().size(), 2u);  // the file dialog and the warning
}

TEST_F(MacroDialogTest, ALibraryThatCannotBeWrittenIsReportedAndKeptInTheDialog) {
    dlg = std::make_unique<MacroRecordDlg>(
        keys, image, dir.filePath("gone/macro.xml").toStdString(), nullptr, clock);
    ASSERT_TRUE(dlg->Create(SourceResources()));
    dlg->show();
    EXPECT_EQ(Text(W("macro_status")), "");
    Click("groupAdd");
    EXPECT_EQ(dlg->library().GroupCount(), 1);
    EXPECT_EQ(Text(W("macro_status")), "The macro library could not be saved to macro.xml.");
    // Once the folder is back, the next edit or undo saves everything, and the line clears.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    Click("macroUndo");
    EXPECT_EQ(Text(W("macro_status")), "");
    MacroLibrary disk(dir.filePath("gone/macro.xml").toStdString());
    ASSERT_TRUE(disk.Load());
    EXPECT_EQ(disk.GroupCount(), 0);
}

TEST_F(MacroDialogTest, AMacroLongerThanTheImageIsCutAndSaidSo) {
    std::vector<std::string> events(90, "4:0:10");
    WriteLibrary({{"long", events}, {"odd", {"4:0:10", "4:1:10", "5:0:10"}}});
    Open();
    // The meter says it before OK does, in the one unit: keys.
    SelectGroup(1);
    EXPECT_EQ(Text(W("macro_meter")), "2 of 41 key presses");
    EXPECT_EQ(W("macro_meter")->property("role").toString(), "hint");
    SelectGroup(0);
    EXPECT_EQ(Text(W("macro_meter")),
              "45 of 41 key presses: only the first 41 are written to the key");
    EXPECT_EQ(W("macro_meter")->property("role").toString(), "warningtext");
    Click("btnOK");
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultConfirmed);
    EXPECT_EQ(image[166], 4);  // the 82nd step is the last
    const auto questions = ModalSeam::TakeQuestions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              "The macro is too long for the key: only its first 41 key presses are written.");
}

}  // namespace

namespace {

TEST_F(MacroDialogTest, EnterInARowEditDoesNotEndTheDialog) {
    WriteLibrary({{"a", {"4:0:1"}}});
    Open();
    SelectGroup(0);
    auto* name =
        qobject_cast<QLineEdit*>(dlg->groupList()->Row(0)->FindChild("group_name", "edit"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(image.bytes, KeyAssignment().bytes);
}

// Return presses the focused button, and OK from anywhere else; the dialog says its key and
// opens on a control of its page, not on its title bar.
TEST_F(MacroDialogTest, ReturnPressesTheFocusedButtonOrOk) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Key settings — F1");
    QWidget* first = dlg->focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(W<QTabWidget>("tab_macro_mode_selection")->currentWidget()->isAncestorOf(first))
        << first->objectName().toStdString();
    QPushButton* cancel = nullptr;  // the footer's, not the title bar's of the same name
    for (QPushButton* b : dlg->findChildren<QPushButton*>("btnCancel"))
        if (!b->text().isEmpty()) cancel = b;
    ASSERT_NE(cancel, nullptr);
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultCancel);
    EXPECT_EQ(image.bytes, KeyAssignment().bytes);

    State().page = AssignmentPageMediaKey;
    Open();
    QTest::keyClick(W("cmb_media_keys"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dlg->result(), MacroRecordDlg::kResultConfirmed);
}

}  // namespace

namespace {

// Opened on the remembered media or chord tab, the open list takes Enter at once, as it does
// after a visit to another tab.
TEST_F(MacroDialogTest, EnterPicksTheItemOfTheOpenListOnTheRememberedTab) {
    struct Case {
        AssignmentPage page;
        const char* combo;
        int32_t AssignmentDialogState::*field;
    };
    for (Case c :
         {Case{AssignmentPageMediaKey, "cmb_media_keys", &AssignmentDialogState::mediasel},
          Case{AssignmentPageFunction, "cmb_function_keys", &AssignmentDialogState::functsel}}) {
        State().page = c.page;
        Open();
        auto* combo = W<QComboBox>(c.combo);
        ASSERT_TRUE(combo->isVisible()) << c.combo;
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(combo->currentIndex(), 2) << c.combo;
        EXPECT_FALSE(list->isVisible()) << c.combo;
        EXPECT_EQ(StoredState().*c.field, 2) << c.combo;
        dlg.reset();
    }
}

}  // namespace

namespace {

// Every kind of edit is one step: Ctrl+Z takes it back, Ctrl+Shift+Z and Ctrl+Y repeat it, and
// macro.xml follows each of them. Destructive steps ask nothing and say what they did.
TEST_F(MacroDialogTest, EveryEditUndoesAndRedoesWithMacroXmlFollowing) {
    WriteLibrary({{"Reload", {"4:0:10", "4:1:0", "5:0:10", "5:1:0"}}, {"b", {}}});
    MacroLibrary other(Path("in.mcr"));
    other.AddGroup("only");
    ASSERT_TRUE(other.Save());
    Open();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    EXPECT_FALSE(W("macroUndo")->isEnabled());
    SelectGroup(0);
    auto typeInto = [&](QWidget* w, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    struct Step {
        const char* what;
        std::function<void()> edit;
        const char* notice;
    };
    const Step steps[] = {
        {"new group", [&] { Click("groupAdd"); }, ""},
        {"rename",
         [&] {
             QWidget* name = dlg->groupList()->Row(1)->FindChild("group_name");
             QTest::mouseDClick(name, Qt::LeftButton);
             typeInto(name, "Fire");
         },
         ""},
        {"record",
         [&] {
             SelectGroup(0);
             Click("chk_macro_record");
             TypeA();
             TypeA();
             Click("chk_macro_record");
         },
         ""},
        {"move",
         [&] {
             dlg->eventList()->SetSelectedRow(1);
             Click("item_up");
         },
         ""},
        {"delete",
         [&] {
             dlg->eventList()->SetSelectedRow(0);
             Click("item_delete");
         },
         ""},
        {"delay", [&] { typeInto(dlg->eventList()->Row(0)->FindChild("key_delay"), "250"); }, ""},
        {"clear", [&] { Click("item_clear"); }, "Keys of “Reload” cleared"},
        {"delete group",
         [&] {
             SelectGroup(0);
             Click("groupDel");
         },
         "Group “Reload” deleted"},
        {"import",
         [&] {
             ModalSeam::QueueFileName(dir.filePath("in.mcr"));
             Click("groupImport");
         },
         "Macros imported from “in.mcr”"},
    };
    auto pressKeys = [&](QKeyCombination combo) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : dlg.get(), combo.key(), combo.keyboardModifiers());
    };
    for (const Step& step : steps) {
        const std::string before = OnDisk().Serialize();
        step.edit();
        const std::string after = OnDisk().Serialize();
        ASSERT_NE(before, after) << step.what;
        EXPECT_EQ(ModalSeam::TakeQuestions().size(), std::string(step.what) == "import" ? 1u : 0u)
            << step.what;
        if (*step.notice) {
            EXPECT_EQ(Text(W("macro_notice")),
                      QString::fromUtf8(step.notice) + " — <a href=\"undo\">Undo</a>");
        }
        pressKeys(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(OnDisk().Serialize(), before) << step.what;
        EXPECT_EQ(dlg->library().Serialize(), before) << step.what;
        EXPECT_EQ(Text(W("macro_notice")), "") << step.what;
        pressKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        EXPECT_EQ(OnDisk().Serialize(), after) << step.what;
        pressKeys(Qt::CTRL | Qt::Key_Z);
        EXPECT_EQ(OnDisk().Serialize(), before) << step.what;
        pressKeys(Qt::CTRL | Qt::Key_Y);
        EXPECT_EQ(OnDisk().Serialize(), after) << step.what;
    }
    // The buttons and the notice's link do the same, and the list shows the restored library.
    const std::string imported = OnDisk().Serialize();
    Click("macroUndo");
    EXPECT_EQ(dlg->groupList()->RowCount(), 2);
    Click("macroRedo");
    EXPECT_EQ(OnDisk().Serialize(), imported);
    EXPECT_EQ(dlg->groupList()->RowCount(), 3);  // the file's group joined the two
    Click("macroUndo");                          // the import
    Click("macroUndo");                          // the deleted group comes back, selected and shown
    EXPECT_EQ(dlg->library().groups[0].name, "Reload");
    EXPECT_EQ(dlg->groupList()->SelectedRow(), 0);
    EXPECT_EQ(dlg->eventList()->RowCount(), 0);  // it was cleared before it was deleted
    Click("macroUndo");
    EXPECT_EQ(dlg->eventList()->RowCount(), 7);  // four, four recorded, one deleted
}

}  // namespace

namespace {

std::string Codes(const MacroLibrary& lib) {
    std::string out;
    for (const MacroEvent& e : lib.groups.at(0).events) out += e.code;
    return out;
}

TEST_F(MacroDialogTest, RowsMoveByDragAndDropAndGoWithDeleteOrBackspace) {
    WriteLibrary({{"g", {"4:0:1", "5:0:2", "6:0:3", "7:0:4", "8:0:5"}}});
    Open();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    SelectGroup(0);
    auto* view = W<QTreeView>("key_info");
    QAbstractItemModel* model = view->model();
    ASSERT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsDragEnabled);
    ASSERT_EQ(view->dragDropMode(), QAbstractItemView::InternalMove);
    // What the view does with a drop: the dragged row's data, the place it was let go.
    auto drag = [&](int row, int before) {
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(row, 0)}));
        model->dropMimeData(data.get(), Qt::MoveAction, before, 0, {});
    };
    drag(0, 3);  // between the third and the fourth row
    EXPECT_EQ(Codes(OnDisk()), "56478");
    EXPECT_EQ(dlg->eventList()->SelectedRow(), 2);
    drag(4, 0);  // the last to the top
    EXPECT_EQ(Codes(OnDisk()), "85647");
    drag(1, 2);   // let go where it was
    drag(2, -1);  // past the end
    EXPECT_EQ(Codes(OnDisk()), "85476");
    EXPECT_EQ(Text(dlg->eventList()->Row(4)->FindChild("key_code")), "6");
    Click("macroUndo");  // each drop is one step
    EXPECT_EQ(Codes(OnDisk()), "85647");

    // Delete and Backspace on a selected row remove it; in a delay cell they edit the text.
    dlg->eventList()->SetSelectedRow(1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Codes(OnDisk()), "8647");
    dlg->eventList()->SetSelectedRow(0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(Codes(OnDisk()), "647");
    auto* delay = qobject_cast<QLineEdit*>(dlg->eventList()->Row(0)->FindChild("key_delay"));
    delay->setFocus();
    delay->end(false);
    QTest::keyClick(delay, Qt::Key_Backspace);
    EXPECT_EQ(Codes(OnDisk()), "647");
    EXPECT_EQ(OnDisk().groups[0].events[0].delay, "");
    // Without a selected row the keys remove nothing.
    dlg->eventList()->SetSelectedRow(-1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Codes(OnDisk()), "647");
}

}  // namespace

namespace {

// The stop Tab (or Shift+Tab) goes to from w: the next widget of the chain that takes the focus
// itself.
QWidget* NextStop(QWidget* w, bool back = false) {
    for (QWidget* n = back ? w->previousInFocusChain() : w->nextInFocusChain(); n && n != w;
         n = back ? n->previousInFocusChain() : n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && !n->focusProxy()) return n;
    return nullptr;
}

// Row editors, made after the dialog, sit right after their list in the Tab order: the delays
// after the table, row by row, and a group's name while it is being typed after the group list.
TEST_F(MacroDialogTest, RowEditorsFollowTheirListInTheTabOrder) {
    WriteLibrary({{"g", {"4:0:120", "4:1:0"}}});
    Open();
    SelectGroup(0);
    QWidget* table = dlg->eventList()->view();
    QWidget* first = dlg->eventList()->Row(0)->FindChild("key_delay");
    QWidget* second = dlg->eventList()->Row(1)->FindChild("key_delay");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(NextStop(table), first);
    EXPECT_EQ(NextStop(first), second);
    EXPECT_EQ(NextStop(first, true), table);

    Click("groupAdd");
    auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(NextStop(name, true), dlg->groupList()->view());
}

}  // namespace
