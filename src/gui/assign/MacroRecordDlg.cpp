/*
 * The key assignment dialog's behaviour. The constructor loads the library; Create builds the
 * layout and then OnInitDialog wires the lists, playback fields, history bar, file transfer,
 * single-key capture and key lists, restores the remembered tab and group, applies an opening if
 * one was set, and registers with the shared keyboard hook. Hook events go to the single-key
 * capture or to the recorder, depending on the shown tab, and ApplyHookRule turns the hook on or
 * off after each tab or record change. OK runs MayConfirm, then Confirm fills the caller's
 * KeyAssignment from the shown tab, and Finish asks about the other holders before EndDialog.
 */
#include "assign/MacroRecordDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <span>
#include <vector>

#include "assign/CMacroGroupAdapter.h"
#include "assign/KeyAndDelayAdapter.h"
#include "assign/KeyDialogAccess.h"
#include "assign/MacroFileTransfer.h"
#include "assign/MacroHistoryBar.h"
#include "base/KeyCodeTable.h"
#include "base/NamedIdTable.h"
#include "desktop/QtKeyboardHookSource.h"
#include "macro/KeyboardHook.h"
#include "macro/MacroLimits.h"
#include "protocol/KeyAssignmentCodec.h"
#include "toolkit/ModalSeam.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"

namespace {

// Caption of the warning boxes, translated at each use through UiLanguage::Tr.
constexpr const char* kWarning = "Warning";
int Id(const char* name) { return NamedIdForName(name); }

// Null when the layout has no such id or the widget is not a T, since qobject_cast gives null on a
// type mismatch.
template <class T>
T* Find(MacroRecordDlg& dlg, const char* name, const char* className) {
    return qobject_cast<T*>(dlg.host().FindById(Id(name), className));
}

// The key code of the set's first key in iteration order; nullopt for an empty set, so the Fill
// functions get no key.
std::optional<uint8_t> FirstKey(const SelectedKeySet& keys) {
    if (keys.empty()) return std::nullopt;
    return keys.begin()->keyCode;
}

}  // namespace

MacroRecordDlg::MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment,
                               QWidget* parent, const ProgramClock& clock)
    : MacroRecordDlg(selectedKeys, assignment, MacroLibrary::DefaultPath(), parent, clock) {}

// Members are built in declaration order: lists_ takes library_, history_ and state_, and
// recorder_ takes the editor that lists_ owns, so lists_ must stay declared before recorder_.
MacroRecordDlg::MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment,
                               std::string libraryPath, QWidget* parent, const ProgramClock& clock)
    : UiHostDialog("macro", parent),
      library_(std::move(libraryPath)),
      assignment_(assignment),
      selectedKeys_(selectedKeys),
      state_(AssignmentDialogState::instance()),
      lists_(library_, history_, state_),
      recorder_(lists_.events().editor(), state_, clock, *this),
      playback_(state_) {
    setObjectName("macrorecordlg");
    // A missing or broken macro.xml gives an empty library, silently.
    library_.Load();
}

MacroRecordDlg::~MacroRecordDlg() {
    // No key event may reach a dialog that is gone.
    KeyboardHook& hook = KeyboardHook::Instance();
    hook.RemoveListener(this);
    hook.Uninstall();
}

bool MacroRecordDlg::Create(const UiResources& resources, QString* error) {
    // On failure the dialog is not initialised, and error holds the base class's reason.
    if (!UiHostDialog::Create(resources, error)) return false;
    OnInitDialog(resources);
    return true;
}

void MacroRecordDlg::OnInitDialog(const UiResources& resources) {
    // The recorder starts empty before the lists it records into are built.
    recorder_.Reset();
    lists_.Build(host(), resources, this, this, [this] { ShowEditorState(); });

    // Lists the clicked keys joined by commas, e.g. "W,F3".
    if (auto* keys = qobject_cast<QLabel*>(host().FindByName("text_recording_keys", "text"))) {
        QStringList names;
        for (const SelectedKey& key : selectedKeys_) names << key.name;
        keys->setText(names.join(','));
    }

    recordCheck_ = Find<QCheckBox>(*this, "chk_macro_record", "checkex");
    tabs_ = Find<QTabWidget>(*this, "tab_macro_mode_selection", "tabctrl2");
    status_ = qobject_cast<QLabel*>(host().FindByName("macro_status", "text"));
    // Each repeat edit, kept or refused, refreshes the status, which shows the refusal's reason.
    playback_.Attach(this, host(), [this] { ShowEditorState(); });
    // The first callback ends a running recording; the second shows the library again at the row
    // the history result names.
    historyBar_ = new MacroHistoryBar(
        this, host(), history_,
        [this] {
            if (IsRecordChecked()) StopRecording();
        },
        [this](const MacroLibraryHistory::Result& result) {
            ShowLibraryAgain(result.row);
            ShowEditorState();
        });
    lists_.SetNotices(historyBar_);
    // Built after historyBar_, whose object it holds by reference.
    transfer_ = std::make_unique<MacroFileTransfer>(this, library_, history_, *historyBar_,
                                                    [this](int row) { ShowLibraryAgain(row); });
    single_.Attach(host(), this);

    keyLists_.Attach(host());

    UiEventHub& events = hub();
    if (recordCheck_)
        events.Subscribe(recordCheck_, EventCmd, [this](UiEvent& e) { return OnRecordClicked(e); });
    if (tabs_)
        events.Subscribe(tabs_, EventTabSelChanged, [this](UiEvent& e) { return OnTabChanged(e); });

    if (tabs_) {
        // Showing the remembered tab is no change of the user's.
        const QSignalBlocker quiet(tabs_.data());
        tabs_->setCurrentIndex(state_.page);
    }
    // The dialog always opens with recording off, so the hook rule below turns the hook off on the
    // macro tab.
    if (recordCheck_) recordCheck_->setChecked(false);
    single_.Reset(state_.sgcode);

    // Selecting the saved group and then showing it also saves the selection again through
    // OnMacroGroupClicked.
    lists_.SelectGroupRow(state_.groupsel);
    OnMacroGroupClicked(state_.groupsel, {});
    // Runs after the remembered defaults, so the key's own tab and choices replace them.
    if (opening_) ApplyOpening();

    QtKeyboardHookSource::Shared();
    KeyboardHook& hook = KeyboardHook::Instance();
    hook.Install();
    // Removing first means the dialog is never registered twice with the shared hook.
    hook.RemoveListener(this);
    listening_ = hook.AddListener(this);
    // The listener stays registered; the hook itself is on only where the shown tab needs it, as
    // after any tab change. Left on, it would take the keys that the open media or chord list and
    // the editor's shortcuts expect (their shortcut stage) until the first tab change.
    ApplyHookRule(CurrentPage());
    ShowEditorState();

    QStringList keyNames;
    for (const SelectedKey& key : selectedKeys_) keyNames << key.name;
    KeyDialogAccess::Prepare(*this, keyNames, tabs_);
}

// ---- hook listener and recorder view

bool MacroRecordDlg::OnKeyboardHookEvent(int&, uint32_t& message, KeyboardHookEvent& event) {
    // On the single-key tab every key goes to the capture, which decides whether it is swallowed.
    if (CurrentPage() == AssignmentPageSingleKey)
        return single_.OnKey(message, event.virtualKey, recorder_);
    // Escape ends a recording, so that the keyboard alone can leave it; it is not recorded.
    constexpr uint32_t kVkEscape = 0x1B;
    if (event.virtualKey == kVkEscape && CurrentPage() == AssignmentPageMacro &&
        IsRecordChecked()) {
        // The release of Escape is swallowed too, and only the press ends the recording.
        if (message == kMsgKeyDown || message == kMsgSysKeyDown) StopRecording();
        return true;
    }
    // The status is refreshed after each key so that the meter follows the recording.
    const bool swallow = recorder_.OnKey(message, event.virtualKey);
    ShowEditorState();
    return swallow;
}

// -1 without a tab control: no page matches it, so ApplyHookRule changes nothing and Confirm
// writes nothing.
int MacroRecordDlg::CurrentPage() const { return tabs_ ? tabs_->currentIndex() : -1; }

bool MacroRecordDlg::IsRecordChecked() const { return recordCheck_ && recordCheck_->isChecked(); }

void MacroRecordDlg::ShowRecordLimitWarning(const char* text, const char* caption) {
    ModalSeam::MessageBox(this, UiLanguage::Tr(text), UiLanguage::Tr(caption),
                          ModalSeam::Buttons::Ok);
}

void MacroRecordDlg::ShowSingleKey(const std::string& name, uint8_t usage) {
    single_.Show(name, usage);
}

void MacroRecordDlg::ForgetSingleKey() { single_.Forget(); }

void MacroRecordDlg::StopRecording() {
    if (!recordCheck_) return;
    recordCheck_->setChecked(false);
    UiLanguage::SetText(recordCheck_, "Start record");
    // Unchecking comes first so that the rule turns the hook off on the macro tab.
    ApplyHookRule(CurrentPage());
    // Keys typed on after the end must not land in whatever edit had the focus.
    if (recordCheck_->isVisible()) recordCheck_->setFocus();
}

void MacroRecordDlg::RefreshEvents() { lists_.RefreshEvents(); }

// ---- groups

void MacroRecordDlg::OnMacroGroupClicked(int row, const std::string&) {
    // The row is saved to store.xml at once, whatever the dialog's result.
    state_.groupsel = row;
    state_.Save();
    // Another group is another recording: nothing of the old one carries over.
    if (IsRecordChecked() && lists_.events().currentGroup() != library_.Group(row))
        recorder_.StartRecording();
    lists_.events().ShowGroup(library_.Group(row));
    // The status names the keys holding the group shown.
    ShowEditorState();
}

void MacroRecordDlg::ShowLibraryAgain(int row) {
    // Rebuilding may leave another row selected than the one asked for, so the selection is read
    // back.
    lists_.ShowGroupsAgain(row);
    OnMacroGroupClicked(SelectedGroupRow(), {});
}

int MacroRecordDlg::SelectedGroupRow() const { return lists_.SelectedGroupRow(); }

// ---- handlers

bool MacroRecordDlg::OnRecordClicked(UiEvent&) {
    if (!recordCheck_) return false;
    // Without a selected group the check is undone and no recording starts.
    if (SelectedGroupRow() < 0) {
        recordCheck_->setChecked(false);
    } else {
        UiLanguage::SetText(recordCheck_,
                            recordCheck_->isChecked() ? "Stop record" : "Start record");
        if (recordCheck_->isChecked()) recorder_.StartRecording();
    }
    return false;  // the command itself turns the hook on or off
}

bool MacroRecordDlg::OnTabChanged(UiEvent& event) {
    state_.page = event.value;
    state_.Save();
    single_.Cancel();
    // A recording belongs to the macro tab: leaving it ends the recording, and the record
    // control says so.
    if (event.value != AssignmentPageMacro && IsRecordChecked()) StopRecording();
    ApplyHookRule(event.value);
    return true;
}

void MacroRecordDlg::ApplyHookRule(int page) {
    KeyboardHook& hook = KeyboardHook::Instance();
    // The macro tab with recording on, and any unknown page, leave the hook as it is.
    if (page == AssignmentPageSingleKey)
        hook.Install();
    else if (page == AssignmentPageMediaKey || page == AssignmentPageFunction)
        hook.Uninstall();
    else if (page == AssignmentPageMacro && !IsRecordChecked())
        hook.Uninstall();
}

bool MacroRecordDlg::OnEvent(UiEvent& event) {
    // The notice is about the step just taken; the next command makes it old news.
    if (event.id == EventCmd && historyBar_) historyBar_->Notify(nullptr);
    // Only commands are dispatched, but the status is refreshed after every event.
    const bool handled = event.id == EventCmd && OnCommand(event);
    ShowEditorState();
    return handled;
}

bool MacroRecordDlg::OnCommand(const UiEvent& event) {
    const QString& name = event.senderName;
    if (name == "btnRestore") {
        // Maximised, the lists take the room; the button toggles.
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    } else if (name == "btnMin") {
        showMinimized();
    } else if (name == "btnOK") {
        // A refused OK counts as handled and keeps the dialog open.
        if (!MayConfirm()) return true;
        Confirm();
        Finish(kResultConfirmed);
    } else if (name == "btnDelete") {
        // The delete result still counts as writing the clicked keys in Finish.
        Finish(kResultDelete);
    } else if (name == "btnCancel") {
        Finish(kResultCancel);
    } else if (name == "groupAdd" || name == "groupDel") {
        // One handler for both group buttons; true means add.
        lists_.OnGroupButton(name == "groupAdd");
    } else if (name == "item_up" || name == "item_down" || name == "item_delete" ||
               name == "item_clear") {
        lists_.OnEventButton(name);
    } else if (name == "chk_macro_record") {
        // Runs after OnRecordClicked, which returned false so that this command arrives here.
        if (IsRecordChecked())
            KeyboardHook::Instance().Install();
        else
            KeyboardHook::Instance().Uninstall();
    } else if (name == "groupImport") {
        transfer_->Import(SelectedGroupRow());
    } else if (name == "groupExport" || name == "groupExportAll") {
        // Without a selected group there is only the whole library to write.
        transfer_->Export(name == "groupExportAll" ? nullptr : library_.Group(SelectedGroupRow()));
    } else if (!playback_.OnCommand(event.senderId)) {
        // False only for a sender that no branch and no delay-mode option knows.
        return false;
    }
    return true;
}

void MacroRecordDlg::reject() { Finish(kResultCancel); }

void MacroRecordDlg::changeEvent(QEvent* event) {
    // The base runs first for every event; only a language change goes on to retranslate.
    UiHostDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    lists_.Retranslate();
    playback_.ShowFixedDelayPlayed();
    if (historyBar_) historyBar_->Retranslate();
}

void MacroRecordDlg::Confirm() {
    // Every page writes to the first clicked key only.
    const std::optional<uint8_t> key = FirstKey(selectedKeys_);
    switch (CurrentPage()) {
        case AssignmentPageMacro: {
            // The group of the selected row, which need not be the one the event list shows.
            const MacroGroup* group = library_.Group(SelectedGroupRow());
            std::vector<MacroStepText> steps;
            // Steps are copied as code, state and delay; without a selected group events stays
            // empty and the macro page is filled with no events.
            if (group)
                for (const MacroEvent& e : group->events)
                    steps.push_back({e.code, e.state, e.delay});
            std::optional<std::span<const MacroStepText>> events;
            if (group) events = std::span<const MacroStepText>(steps);
            // dropped counts the steps that did not fit the key.
            if (FillMacroPage(assignment_, key, state_.repeat, events).dropped > 0) {
                // Only hand-made or imported files get here: the recorder stops where the key does.
                ModalSeam::MessageBox(
                    this,
                    UiLanguage::Tr(
                        "The macro is too long for the key: only its first %1 key presses "
                        "are written.")
                        .arg(kKeyboardKeys),
                    UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
            }
            break;
        }
        case AssignmentPageSingleKey:
            // The capture is 0 when no key was pressed.
            FillSingleKeyPage(assignment_, key, static_cast<uint8_t>(single_.Captured()));
            break;
        case AssignmentPageMediaKey:
            FillMediaKeyPage(assignment_, key, keyLists_.Chosen(AssignmentPageMediaKey));
            break;
        case AssignmentPageFunction:
            FillFunctionKeyPage(assignment_, key, keyLists_.Chosen(AssignmentPageFunction));
            break;
        default: break;
    }
}

void MacroRecordDlg::ShowEditorState() {
    if (historyBar_) historyBar_->Update();
    lists_.ShowMeter();
    // The history bar and the meter update even without a status label.
    if (!status_) return;
    // Whatever saved last (an edit, an undo, an import) tells whether the file mirrors the dialog.
    QString text;
    // Only one of these three is shown, the save failure first; e.g. a refused repeat count hides
    // the no-keyboard text.
    if (!library_.lastSaveOk())
        text = UiLanguage::Tr("The macro library could not be saved to macro.xml.");
    else if (playback_.RepeatRefused())
        text = playback_.RepeatRefusal();
    else if (noKeyboard_)
        text = UiLanguage::Tr(
            "No keyboard is connected: a choice reaches the keyboard only when it is connected, so "
            "OK writes nothing now.");
    // Which keys hold the group shown, so that an edit is never a surprise to them.
    for (const QString& line : {keptOlder_, holders_.UsedBy(library_, SelectedGroupRow())})
        if (!line.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    // Set only on a change, so an unchanged text does not touch the label.
    if (status_->text() != text) status_->setText(text);
}

// ---- opening on the key's assignment, and the rules of OK

void MacroRecordDlg::SetOpening(const DialogOpening& opening, const RecordedSlot* slot) {
    opening_ = opening;
    // Without a slot, any slot set by an earlier call stays.
    if (slot) openedSlot_ = *slot;
}

void MacroRecordDlg::ApplyOpening() {
    const DialogOpening& o = *opening_;
    if (tabs_) {
        // Quiet, so the opening's tab is neither saved as the user's choice nor run through
        // OnTabChanged.
        const QSignalBlocker quiet(tabs_.data());
        tabs_->setCurrentIndex(o.page);
    }
    int row = o.groupRow;
    // Only asked when the opening offers it and the record knows the slot; Cancel keeps the
    // opening's row.
    if (o.offerAddGroup && openedSlot_ &&
        ModalSeam::MessageBox(
            this,
            UiLanguage::Tr(
                "This key holds the macro “%1”, which is no longer in the library. Add it "
                "to the library as a group?")
                .arg(QString::fromStdString(openedSlot_->name)),
            UiLanguage::Tr("Macro"), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk) {
        library_.groups.push_back(GroupOfSlot(*openedSlot_));
        // The name is made unique against the other groups, excluding the new group's own index.
        library_.groups.back().name =
            library_.UniqueName(library_.groups.back().name, library_.GroupCount() - 1);
        library_.Save();
        if (lists_.groups()) lists_.groups()->NotifyDataSetChanged();
        // The added group is the last row.
        row = library_.GroupCount() - 1;
    }
    lists_.SelectGroupRow(row);
    lists_.events().ShowGroup(library_.Group(row));
    // Asked after the group is selected and shown, since the offer names that group.
    if (o.macroCopy == MacroCopyState::Older) OfferCurrentVersion(row);
    keyLists_.Select(o.mediaRow, o.functionRow);
    if (o.page == AssignmentPageSingleKey && o.singleKey != 0) {
        // Falls back to the usage's number when the table has no name for it.
        const char* name = NameForUsage(o.singleKey);
        ShowSingleKey(name ? name : std::to_string(o.singleKey), o.singleKey);
    }
}

void MacroRecordDlg::OfferCurrentVersion(int row) {
    const MacroGroup* group = library_.Group(row);
    if (!group) return;
    QStringList keys;
    for (const SelectedKey& key : selectedKeys_) keys << key.name;
    // The keys joined with ", ", e.g. "W, F3".
    const QString key = keys.join(QStringLiteral(", "));
    const QString older = UiLanguage::Tr("%1 holds an older version of “%2”.")
                              .arg(key, QString::fromStdString(group->name));
    const bool write =
        ModalSeam::MessageBox(
            this,
            older + u' ' +
                UiLanguage::Tr("Write the current version to %1? Cancel keeps the key as it is.")
                    .arg(key),
            UiLanguage::Tr("Macro"), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk;
    if (!write) {
        // Shown in the status for as long as the dialog is open.
        keptOlder_ = older + u' ' + UiLanguage::Tr("OK writes the current version.");
        return;
    }
    // Written as OK writes it, once the dialog runs (ending it before would be undone by its start).
    QTimer::singleShot(0, this, [this] {
        // A dialog that closed before the timer fired writes nothing.
        if (!isVisible()) return;
        Confirm();
        Finish(kResultConfirmed);
    });
}

void MacroRecordDlg::SetMacroHolders(std::vector<MacroHolder> holders, int profile) {
    holders_.Set(std::move(holders), library_);
    holdersProfile_ = profile;
}

void MacroRecordDlg::Finish(int result) {
    // The keys this dialog writes or empties get their content from it; the others are asked about.
    const bool clickedKeysWritten = result == kResultConfirmed || result == kResultDelete;
    // The skip spares holders in the written profile whose key is a clicked one; e.g. after OK in
    // profile 1 with W clicked, W in profile 1 is skipped, but W in profile 2 is asked about.
    rewrites_ = holders_.AskRewrites(this, library_, [&](const MacroHolder& h) {
        if (!clickedKeysWritten || h.profile != holdersProfile_) return false;
        return std::any_of(selectedKeys_.begin(), selectedKeys_.end(),
                           [&](const SelectedKey& k) { return k.keyCode == h.key; });
    });
    EndDialog(result);
}

bool MacroRecordDlg::MayConfirm() {
    // A refused repeat count blocks OK only on the macro tab.
    if (CurrentPage() == AssignmentPageMacro && playback_.RepeatRefused()) {
        ModalSeam::MessageBox(this, playback_.RepeatRefusal(), UiLanguage::Tr(kWarning),
                              ModalSeam::Buttons::Ok);
        playback_.FocusRepeat();
        return false;
    }
    // The rule comes from the tab, the selected row and the captured key.
    switch (RuleForConfirm(CurrentPage(), SelectedGroupRow(), single_.Captured())) {
        case ConfirmRule::Write: return true;
        case ConfirmRule::ChooseGroup:
            ModalSeam::MessageBox(this, UiLanguage::Tr("Choose a macro group for the key first."),
                                  UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
            return false;
        case ConfirmRule::AskDisable:
            // OK in this box confirms; Cancel keeps the dialog open.
            return ModalSeam::MessageBox(
                       this,
                       UiLanguage::Tr(
                           "No key was pressed to send instead. Disable the key, so that it "
                           "sends nothing?"),
                       UiLanguage::Tr(kWarning), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk;
    }
    // Reached only for a rule value none of the cases names.
    return true;
}

ConfirmedChoice MacroRecordDlg::Choice() const {
    ConfirmedChoice choice;
    choice.page = CurrentPage();
    // Null when no row is selected; entry comes from the key lists for the confirmed page.
    choice.group = library_.Group(SelectedGroupRow());
    choice.entry = keyLists_.Chosen(choice.page);
    return choice;
}
