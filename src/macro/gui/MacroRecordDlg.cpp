#include "macro/gui/MacroRecordDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <span>
#include <vector>

#include "app/AppConfig.h"
#include "app/KeyCodeTable.h"
#include "app/NamedIdTable.h"
#include "app/NumberText.h"
#include "macro/ExtensionMatches.h"
#include "macro/KeyboardHook.h"
#include "macro/gui/CMacroGroupAdapter.h"
#include "macro/gui/KeyAndDelayAdapter.h"
#include "macro/gui/KeyDialogAccess.h"
#include "macro/gui/MacroHistoryBar.h"
#include "macro/MacroLimits.h"
#include "platform/linux/gui/QtKeyboardHookSource.h"
#include "protocol/KeyAssignmentCodec.h"
#include "ui/ItemTemplate.h"
#include "ui/FileProblem.h"
#include "ui/ModalSeam.h"
#include "ui/RecentFolders.h"
#include "ui/TemplateListView.h"
#include "ui/UiEventHub.h"
#include "ui/UiLanguage.h"
#include "ui/UiLoader.h"
#include "ui/UiResources.h"
#include "ui/WidgetTree.h"


namespace {

// "mcr文件(mcr) (*.mcr)" in Chinese, as it always read there.
constexpr const char* kMacroFileFilter = "Macro files (*.mcr)";

QString MacroFileFilter() { return UiLanguage::Tr(kMacroFileFilter) + ";;" + UiLanguage::Tr("All files (*)"); }

// The group's name as a file name: what no file system takes is left out.
QString SuggestedMacroFileName(const std::string& groupName) {
    QString name = QString::fromStdString(groupName).trimmed();
    name.remove(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")));
    while (name.startsWith('.')) name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("kbdconf-macros");
    return name + QStringLiteral(".mcr");
}
constexpr const char* kWarning = "Warning";
// What the keyboard's repeat byte can say of a macro; 0 there would make the key a remap of itself.
constexpr int32_t kMinRepeat = 1;
constexpr int32_t kMaxRepeat = 255;

bool RepeatInRange(int32_t repeat) { return repeat >= kMinRepeat && repeat <= kMaxRepeat; }

int Id(const char* name) { return NamedIdForName(name); }

template <class T>
T* Find(MacroRecordDlg& dlg, const char* name, const char* className) {
    return qobject_cast<T*>(dlg.host().FindById(Id(name), className));
}

std::optional<uint8_t> FirstKey(const SelectedKeySet& keys) {
    if (keys.empty()) return std::nullopt;
    return keys.begin()->keyCode;
}

const KeyListEntry* EntryAt(const std::vector<KeyListEntry>* list, const QComboBox* combo) {
    if (!list || !combo) return nullptr;
    const int row = combo->currentIndex();
    return row >= 0 && row < static_cast<int>(list->size()) ? &(*list)[static_cast<size_t>(row)] : nullptr;
}

// Builds row templates with the program's loader, so that its own classes (editex) exist there.
ItemTemplate::Builder RowBuilder(const UiResources& resources) {
    return [&resources](const QByteArray& layout, QWidget* parent) -> QWidget* {
        UiLoader loader(resources);
        QWidget* row = loader.Load(layout, parent);
        WidgetTree::AssignIds(row);
        return row;
    };
}

// A remembered key is shown in the hint style, a key captured now in the normal one.
void MarkAsHint(QWidget* label, bool hint) {
    label->setProperty("role", hint ? QVariant(QStringLiteral("hint")) : QVariant());
    label->style()->unpolish(label);
    label->style()->polish(label);
}

}  // namespace

MacroRecordDlg::MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment, QWidget* parent,
                               const ProgramClock& clock)
    : MacroRecordDlg(selectedKeys, assignment, MacroLibrary::DefaultPath(), parent, clock) {}

MacroRecordDlg::MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment,
                               std::string libraryPath, QWidget* parent, const ProgramClock& clock)
    : UiHostDialog("macro", parent),
      library_(std::move(libraryPath)),
      assignment_(assignment),
      selectedKeys_(selectedKeys),
      state_(AssignmentDialogState::instance()),
      eventAdapter_(std::make_shared<KeyAndDelayAdapter>(library_)),
      recorder_(eventAdapter_->editor(), state_, clock, *this) {
    setObjectName("macrorecordlg");
    eventAdapter_->editor().SetHistory(&history_);
    // A missing or broken macro.xml gives an empty library, silently.
    library_.Load();
}

MacroRecordDlg::~MacroRecordDlg() {
    // No key event may reach a dialog that is gone.
    KeyboardHook& hook = KeyboardHook::Instance();
    hook.RemoveListener(this);
    hook.Uninstall();
    // The lists outlive this part of the object; they must not reach the library any more.
    if (groupList_) groupList_->SetAdapter(nullptr);
    if (eventList_) eventList_->SetAdapter(nullptr);
}

bool MacroRecordDlg::Create(const UiResources& resources, QString* error) {
    if (!UiHostDialog::Create(resources, error)) return false;
    OnInitDialog(resources);
    return true;
}

void MacroRecordDlg::BuildLists(const UiResources& resources) {
    const QByteArray layout = resources.Read("LAYOUT:macro");
    auto* groupView = qobject_cast<QAbstractItemView*>(host().FindByName("macro_group", "listview"));
    auto* eventView = qobject_cast<QAbstractItemView*>(host().FindByName("key_info", "mclistview"));
    // The row templates are part of the layout; once read, the copies in the window go, so that
    // only real rows answer to their names.
    if (QWidget* templates = host().FindByName("item_templates")) delete templates;
    if (groupView) {
        groupList_ = new TemplateListView(groupView,
                                          ItemTemplate::FromLayout(layout, "macro_group_item", RowBuilder(resources)));
        groupAdapter_ = std::make_shared<CMacroGroupAdapter>(library_, this);
        groupAdapter_->SetEditedHandler([this] { ShowEditorState(); });
        groupAdapter_->editor().SetHistory(&history_);
        CMacroGroupAdapter::Attach(*groupList_, groupAdapter_);
        // A row chosen with the arrow keys is chosen as a click chooses it.
        connect(groupView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid() && current.row() != state_.groupsel) OnMacroGroupClicked(current.row(), {});
                });
    }
    if (eventView) {
        eventList_ =
            new TemplateListView(eventView, ItemTemplate::FromLayout(layout, "key_info_item", RowBuilder(resources)));
        eventAdapter_->SetEditedHandler([this] { ShowEditorState(); });
        KeyAndDelayAdapter::Attach(*eventList_, eventAdapter_);
        eventList_->SetRowMoveHandler([this](int from, int to) {
            eventList_->SetSelectedRow(eventAdapter_->OnMove(from, to));
            ShowEditorState();
        });
        // Delete and Backspace on a selected row (the delay cells keep them for their text).
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
            auto* shortcut = new QShortcut(keys, eventView, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (eventList_->SelectedRow() < 0) return;
                OnEventButton("item_delete");
                ShowEditorState();
            });
        }
    }
}

void MacroRecordDlg::OnInitDialog(const UiResources& resources) {
    recorder_.Reset();
    BuildLists(resources);

    if (auto* keys = qobject_cast<QLabel*>(host().FindByName("text_recording_keys", "text"))) {
        QStringList names;
        for (const SelectedKey& key : selectedKeys_) names << key.name;
        keys->setText(names.join(','));
    }

    state_.NormalizeDelayMode();
    delayModes_ = BuildCheckGroup(this, {Id("chk_macro_realy_delay"), Id("chk_macro_fixed_delay"), Id("chk_macro_no_delay")});
    delayModes_.CheckOnly(state_.dlymode);

    repeatEdit_ = Find<QLineEdit>(*this, "edit_macro_repeat_times", "edit");
    delayEdit_ = Find<QLineEdit>(*this, "edit_macro_delay_time", "edit");
    recordCheck_ = Find<QCheckBox>(*this, "chk_macro_record", "checkex");
    singleRecordCheck_ = Find<QCheckBox>(*this, "chk_single_record", "checkex");
    singleKeyText_ = Find<QLabel>(*this, "edit_single_key", "text");
    tabs_ = Find<QTabWidget>(*this, "tab_macro_mode_selection", "tabctrl2");
    mediaCombo_ = Find<QComboBox>(*this, "cmb_media_keys", "combobox");
    functionCombo_ = Find<QComboBox>(*this, "cmb_function_keys", "combobox");
    status_ = qobject_cast<QLabel*>(host().FindByName("macro_status", "text"));
    meter_ = qobject_cast<QLabel*>(host().FindByName("macro_meter", "text"));
    fixedDelayPlayed_ = qobject_cast<QLabel*>(host().FindByName("macro_delay_played", "text"));
    // The fixed delay takes only what a step of the keyboard can carry.
    if (delayEdit_) delayEdit_->setValidator(new QIntValidator(0, static_cast<int>(kMaxStepDelayMs), delayEdit_));
    // Digits only, at most three; a value out of range can still be typed on the way to another,
    // and is refused with the reason rather than wrapped into the byte.
    if (repeatEdit_) repeatEdit_->setValidator(new QIntValidator(kMinRepeat, kMaxRepeat, repeatEdit_));
    historyBar_ = new MacroHistoryBar(
        this, host(), history_, [this] { if (IsRecordChecked()) StopRecording(); },
        [this](const MacroLibraryHistory::Result& result) {
            ShowLibraryAgain(result.row);
            ShowEditorState();
        });
    singleCapture_ = qobject_cast<QPushButton*>(host().FindByName("btn_single_capture", "button"));
    if (singleCapture_)
        connect(singleCapture_, &QPushButton::toggled, this, [this](bool on) {
            if (!on) captureKey_ = 0;
            else KeyDialogAccess::TellCapturedKey(singleCapture_, {});  // waits for the next key again
        });

    UiEventHub& events = hub();
    for (QComboBox* combo : {mediaCombo_.data(), functionCombo_.data()})
        if (combo) events.Subscribe(combo, EventCBSelChange, [this](UiEvent& e) { return OnComboChanged(e); });

    const AppConfig* config = AppConfig::instance();
    if (config && mediaCombo_)
        for (const KeyListEntry& entry : config->mediaKeys) mediaCombo_->addItem(UiLanguage::Tr(entry.name.c_str()));
    if (config && functionCombo_)
        for (const KeyListEntry& entry : config->functionKeys)
            functionCombo_->addItem(UiLanguage::Tr(entry.name.c_str()));

    if (recordCheck_) events.Subscribe(recordCheck_, EventCmd, [this](UiEvent& e) { return OnRecordClicked(e); });
    for (QLineEdit* edit : {delayEdit_.data(), repeatEdit_.data()})
        if (edit) events.Subscribe(edit, EventRENotify, [this](UiEvent& e) { return OnEditChanged(e); });
    if (tabs_) events.Subscribe(tabs_, EventTabSelChanged, [this](UiEvent& e) { return OnTabChanged(e); });

    if (tabs_) {
        // Showing the remembered tab is no change of the user's.
        const QSignalBlocker quiet(tabs_.data());
        tabs_->setCurrentIndex(state_.page);
    }
    if (delayEdit_) delayEdit_->setText(QString::number(state_.delay));
    // A hand-edited or older store.xml may hold any number: shown and used within range, and
    // written back only when the user changes it.
    state_.repeat = std::clamp(state_.repeat, kMinRepeat, kMaxRepeat);
    if (repeatEdit_) repeatEdit_->setText(QString::number(state_.repeat));
    if (delayEdit_) {
        if (state_.dlymode == DelayModeNone) delayEdit_->setText("0");
        // Also for a mode from a hand-edited store.xml that selects none of the options.
        delayEdit_->setEnabled(state_.dlymode == DelayModeFixed);
    }
    ShowFixedDelayPlayed();
    if (recordCheck_) recordCheck_->setChecked(false);
    UiEventHub::SelectComboItem(functionCombo_, state_.functsel, false);
    UiEventHub::SelectComboItem(mediaCombo_, state_.mediasel, false);
    if (singleRecordCheck_) singleRecordCheck_->setChecked(false);
    if (singleKeyText_) {
        const char* name = NameForUsage(static_cast<uint8_t>(state_.sgcode));
        // Only a key captured in this dialog counts when confirming; the remembered one is a hint.
        MarkAsHint(singleKeyText_, true);
        singleKeyText_->setText(name && state_.sgcode > 0 && state_.sgcode < 256
                                    ? UiLanguage::Tr("Press a key (last time: %1)").arg(QString::fromUtf8(name))
                                    : QString());
    }
    capturedUsage_ = 0;

    if (groupList_) groupList_->SetSelectedRow(state_.groupsel);
    OnMacroGroupClicked(state_.groupsel, {});
    if (opening_) ApplyOpening();

    QtKeyboardHookSource::Shared();
    KeyboardHook& hook = KeyboardHook::Instance();
    hook.Install();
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

bool MacroRecordDlg::OnKeyboardHookEvent(int&, uint32_t& message, KeyboardHookEvent& data) {
    // The single-key tab takes a key only once the user has asked for it, and one key only:
    // otherwise Tab and Escape would never leave the tab.
    if (CurrentPage() == AssignmentPageSingleKey) {
        const bool down = message == kMsgKeyDown || message == kMsgSysKeyDown;
        if (captureKey_ == 0 && (!down || !singleCapture_ || !singleCapture_->isChecked())) return false;
        if (down && captureKey_ == 0) captureKey_ = data.virtualKey;
        const bool swallow = recorder_.OnKey(message, data.virtualKey);
        if (!down && data.virtualKey == captureKey_) EndSingleCapture();
        return swallow;
    }
    // Escape ends a recording, so that the keyboard alone can leave it; it is not recorded.
    constexpr uint32_t kVkEscape = 0x1B;
    if (data.virtualKey == kVkEscape && CurrentPage() == AssignmentPageMacro && IsRecordChecked()) {
        if (message == kMsgKeyDown || message == kMsgSysKeyDown) StopRecording();
        return true;
    }
    const bool swallow = recorder_.OnKey(message, data.virtualKey);
    ShowEditorState();
    return swallow;
}

int MacroRecordDlg::CurrentPage() const { return tabs_ ? tabs_->currentIndex() : -1; }

bool MacroRecordDlg::IsRecordChecked() const { return recordCheck_ && recordCheck_->isChecked(); }

void MacroRecordDlg::ShowRecordLimitWarning(const char* text, const char* caption) {
    ModalSeam::MessageBox(this, UiLanguage::Tr(text), UiLanguage::Tr(caption), ModalSeam::Buttons::Ok);
}

void MacroRecordDlg::ShowSingleKey(const std::string& name, uint8_t usage) {
    if (singleKeyText_) {
        MarkAsHint(singleKeyText_, false);
        singleKeyText_->setText(QString::fromStdString(name));
    }
    capturedUsage_ = usage;
    KeyDialogAccess::TellCapturedKey(singleCapture_, name);
}

void MacroRecordDlg::ForgetSingleKey() { capturedUsage_ = 0; }

void MacroRecordDlg::EndSingleCapture() {
    captureKey_ = 0;
    if (!singleCapture_) return;
    singleCapture_->setChecked(false);
    singleCapture_->setFocus(Qt::OtherFocusReason);
}

void MacroRecordDlg::StopRecording() {
    if (!recordCheck_) return;
    recordCheck_->setChecked(false);
    UiLanguage::SetText(recordCheck_, "Start record");
    ApplyHookRule(CurrentPage());
    // Keys typed on after the end must not land in whatever edit had the focus.
    if (recordCheck_->isVisible()) recordCheck_->setFocus();
}

void MacroRecordDlg::RefreshEvents() {
    eventAdapter_->NotifyDataSetChanged();
    if (eventList_) eventList_->view()->scrollToBottom();
}

// ---- groups

void MacroRecordDlg::OnMacroGroupClicked(int row, const std::string&) {
    state_.groupsel = row;
    state_.Save();
    // Another group is another recording: nothing of the old one carries over.
    if (IsRecordChecked() && eventAdapter_->currentGroup() != library_.Group(row)) recorder_.StartRecording();
    eventAdapter_->ShowGroup(library_.Group(row));
    // The status names the keys holding the group shown.
    ShowEditorState();
}

void MacroRecordDlg::ShowLibraryAgain(int row) {
    if (groupAdapter_) groupAdapter_->NotifyDataSetChanged();
    if (groupList_) groupList_->SetSelectedRow(std::min(row, library_.GroupCount() - 1));
    OnMacroGroupClicked(SelectedGroupRow(), {});
}

int MacroRecordDlg::SelectedGroupRow() const { return groupList_ ? groupList_->SelectedRow() : -1; }

void MacroRecordDlg::OnGroupButton(bool add) {
    if (!groupAdapter_) return;
    const int selected = SelectedGroupRow();
    const MacroGroup* doomed = add ? nullptr : library_.Group(selected < 0 ? library_.GroupCount() - 1 : selected);
    const QString name = doomed ? QString::fromStdString(doomed->name) : QString();
    const bool hadGroup = doomed != nullptr;
    const int next = add ? groupAdapter_->OnAddButton(selected) : groupAdapter_->OnDeleteButton(selected);
    if (next != selected) groupList_->SetSelectedRow(next);
    OnMacroGroupClicked(SelectedGroupRow(), {});
    // The name typed next is the new group's, not a press of the button that still has the focus.
    if (add) groupAdapter_->BeginRename(next);
    if (hadGroup) historyBar_->Notify("Group “%1” deleted", name);
}

void MacroRecordDlg::OnEventButton(const QString& name) {
    const int selected = eventList_ ? eventList_->SelectedRow() : -1;
    int next = selected;
    if (name == "item_up") {
        next = eventAdapter_->OnUpButton(selected);
    } else if (name == "item_down") {
        next = eventAdapter_->OnDownButton(selected);
    } else if (name == "item_delete") {
        eventAdapter_->OnDeleteButton(selected);
    } else {
        const MacroGroup* group = eventAdapter_->currentGroup();
        const bool hadEvents = group && group->EventCount() > 0;
        const QString name = group ? QString::fromStdString(group->name) : QString();
        eventAdapter_->OnClearButton();
        if (hadEvents) historyBar_->Notify("Keys of “%1” cleared", name);
    }
    if (eventList_ && next != selected) eventList_->SetSelectedRow(next);
}

void MacroRecordDlg::Import() {
    RecentFolders& folders = RecentFolders::instance();
    const QString path = ModalSeam::OpenFileName(this, UiLanguage::Tr("Import macros"), MacroFileFilter(),
                                                 folders.StartFolder(RecentFolders::Kind::Macros));
    if (path.isEmpty()) return;
    if (!ExtensionMatches(path.toStdString())) {
        ModalSeam::MessageBox(this, UiLanguage::Tr("%1 is not a macro file: macro files end in .mcr.").arg(path),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    if (const QString why = FileReadProblem(path); !why.isEmpty()) {
        ModalSeam::MessageBox(this, UiLanguage::Tr("The macro file %1 could not be read: %2.").arg(path, why),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    // The file's groups join the library, each under a name of its own; asks nothing: the import
    // is one step that Undo takes back.
    MacroLibrary file;
    const bool loaded = file.LoadMacroFile(path.toStdString());
    int first = -1;
    if (loaded && file.GroupCount() > 0)
        history_.Edit("Import", SelectedGroupRow(), [&] {
            first = library_.AddGroupsOf(file);
            library_.Save();
            return true;
        });
    if (!loaded) {
        // The library is as it was; say why nothing changed.
        ModalSeam::MessageBox(this, UiLanguage::Tr("%1 is not a macro file that can be read.").arg(path),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    folders.Remember(RecentFolders::Kind::Macros, path);
    if (first < 0) {
        ModalSeam::MessageBox(this, UiLanguage::Tr("%1 holds no macro groups: nothing was imported.").arg(path),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    // The first imported group is shown, so that the user sees what came in.
    ShowLibraryAgain(first);
    historyBar_->Notify("Macros imported from “%1”", QFileInfo(path).fileName());
}

void MacroRecordDlg::Export(bool wholeLibrary) {
    RecentFolders& folders = RecentFolders::instance();
    // Without a selected group there is only the whole library to write.
    const MacroGroup* group = wholeLibrary ? nullptr : library_.Group(SelectedGroupRow());
    const QString path =
        ModalSeam::SaveFileName(this, UiLanguage::Tr("Export macros"), MacroFileFilter(), "mcr",
                                folders.StartPath(RecentFolders::Kind::Macros,
                                                  SuggestedMacroFileName(group ? group->name : std::string())));
    if (path.isEmpty()) return;
    if (!ExtensionMatches(path.toStdString())) {
        // Written anyway, Import could never read it back: say so instead of nothing.
        ModalSeam::MessageBox(this, UiLanguage::Tr("Macro files end in .mcr: nothing was written."),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    if (QFileInfo::exists(path) &&
        ModalSeam::MessageBox(this, UiLanguage::Tr("“%1” already exists. Replace it?").arg(QFileInfo(path).fileName()),
                              UiLanguage::Tr("Export macros"), ModalSeam::Buttons::OkCancelDefaultCancel) != ModalSeam::IdOk)
        return;
    MacroLibrary selected;
    if (group) selected.groups.push_back(*group);
    errno = 0;
    if (!(group ? selected : library_).SaveMacroFile(path.toStdString(), FileRole::NamedByUser)) {
        // The old file, if any, is as it was, and the next dialog does not start in a folder that failed.
        ModalSeam::MessageBox(this,
                              UiLanguage::Tr("The macro file %1 could not be written: %2.")
                                  .arg(path, FileErrorReason(errno)),
                              UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        return;
    }
    folders.Remember(RecentFolders::Kind::Macros, path);
    historyBar_->Notify("Macros exported to “%1”", QFileInfo(path).fileName());
}

// ---- handlers

bool MacroRecordDlg::OnRecordClicked(UiEvent&) {
    if (!recordCheck_) return false;
    if (SelectedGroupRow() < 0) {
        recordCheck_->setChecked(false);
    } else {
        UiLanguage::SetText(recordCheck_, recordCheck_->isChecked() ? "Stop record" : "Start record");
        if (recordCheck_->isChecked()) recorder_.StartRecording();
    }
    return false;  // the command itself turns the hook on or off
}

bool MacroRecordDlg::OnTabChanged(UiEvent& event) {
    state_.page = event.value;
    state_.Save();
    if (singleCapture_) singleCapture_->setChecked(false);
    // A recording belongs to the macro tab: leaving it ends the recording, and the record
    // control says so.
    if (event.value != AssignmentPageMacro && IsRecordChecked()) StopRecording();
    ApplyHookRule(event.value);
    return true;
}

void MacroRecordDlg::ApplyHookRule(int page) {
    KeyboardHook& hook = KeyboardHook::Instance();
    if (page == AssignmentPageSingleKey) hook.Install();
    else if (page == AssignmentPageMediaKey || page == AssignmentPageFunction) hook.Uninstall();
    else if (page == AssignmentPageMacro && !IsRecordChecked()) hook.Uninstall();
}

bool MacroRecordDlg::OnEditChanged(UiEvent& event) {
    auto* edit = qobject_cast<QLineEdit*>(event.sender.data());
    if (!edit) return false;
    const int32_t value = ParseDecimal32(edit->text().toStdString());
    if (edit == repeatEdit_) {
        repeatRefused_ = !RepeatInRange(value) || edit->text().trimmed().isEmpty();
        if (!repeatRefused_) {
            state_.repeat = value;
            state_.Save();
        }
        ShowEditorState();
    } else if (edit == delayEdit_ && state_.dlymode == DelayModeFixed) {
        // The validator keeps letters out but lets a number grow past the range while typing.
        if (value > static_cast<int32_t>(kMaxStepDelayMs)) {
            edit->setText(QString::number(state_.delay));
            return true;
        }
        state_.delay = value;
        state_.Save();
        ShowFixedDelayPlayed();
    }
    return true;
}

bool MacroRecordDlg::OnComboChanged(UiEvent& event) {
    auto* combo = qobject_cast<QComboBox*>(event.sender.data());
    if (!combo) return false;
    if (combo == mediaCombo_) state_.mediasel = combo->currentIndex();
    else if (combo == functionCombo_) state_.functsel = combo->currentIndex();
    state_.Save();
    return true;
}

void MacroRecordDlg::OnDelayMode(int mode) {
    state_.dlymode = mode;
    if (delayEdit_) {
        delayEdit_->setEnabled(mode == DelayModeFixed);
        if (mode == DelayModeFixed) delayEdit_->setText(QString::number(state_.delay));
        if (mode == DelayModeNone) delayEdit_->setText("0");
    }
    ShowFixedDelayPlayed();
    state_.Save();
}

bool MacroRecordDlg::OnEvent(UiEvent& event) {
    // The notice is about the step just taken; the next command makes it old news.
    if (event.id == EventCmd && historyBar_) historyBar_->Notify(nullptr);
    const bool handled = event.id == EventCmd && OnCommand(event);
    ShowEditorState();
    return handled;
}

bool MacroRecordDlg::OnCommand(const UiEvent& event) {
    const QString& name = event.senderName;
    if (name == "btnRestore") {
        // Maximised, the lists take the room; the button toggles.
        if (isMaximized()) showNormal();
        else showMaximized();
    } else if (name == "btnMin") {
        showMinimized();
    } else if (name == "btnOK") {
        if (!MayConfirm()) return true;
        Confirm();
        Finish(kResultConfirmed);
    } else if (name == "btnDelete") {
        Finish(kResultDelete);
    } else if (name == "btnCancel") {
        Finish(kResultCancel);
    } else if (name == "groupAdd" || name == "groupDel") {
        OnGroupButton(name == "groupAdd");
    } else if (name == "item_up" || name == "item_down" || name == "item_delete" || name == "item_clear") {
        OnEventButton(name);
    } else if (name == "chk_macro_record") {
        if (IsRecordChecked()) KeyboardHook::Instance().Install();
        else KeyboardHook::Instance().Uninstall();
    } else if (name == "groupImport") {
        Import();
    } else if (name == "groupExport" || name == "groupExportAll") {
        Export(name == "groupExportAll");
    } else if (event.senderId == Id("chk_macro_realy_delay")) {
        OnDelayMode(DelayModeReal);
    } else if (event.senderId == Id("chk_macro_fixed_delay")) {
        OnDelayMode(DelayModeFixed);
    } else if (event.senderId == Id("chk_macro_no_delay")) {
        OnDelayMode(DelayModeNone);
    } else {
        return false;
    }
    return true;
}

void MacroRecordDlg::reject() { Finish(kResultCancel); }

void MacroRecordDlg::changeEvent(QEvent* event) {
    UiHostDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    eventAdapter_->NotifyDataSetChanged();
    if (eventList_) eventList_->RetranslateHeader();
    ShowMeter();
    ShowFixedDelayPlayed();
    if (historyBar_) historyBar_->Retranslate();
}

void MacroRecordDlg::Confirm() {
    const std::optional<uint8_t> key = FirstKey(selectedKeys_);
    const AppConfig* config = AppConfig::instance();
    switch (CurrentPage()) {
        case AssignmentPageMacro: {
            // The group of the selected row, which need not be the one the event list shows.
            const MacroGroup* group = library_.Group(SelectedGroupRow());
            std::vector<MacroStepText> steps;
            if (group)
                for (const MacroEvent& e : group->events) steps.push_back({e.code, e.state, e.delay});
            std::optional<std::span<const MacroStepText>> events;
            if (group) events = std::span<const MacroStepText>(steps);
            if (FillMacroPage(assignment_, key, state_.repeat, events).dropped > 0) {
                // Only hand-made or imported files get here: the recorder stops where the key does.
                ModalSeam::MessageBox(this,
                                      UiLanguage::Tr("The macro is too long for the key: only its first %1 key presses "
                                                     "are written.")
                                          .arg(kKeyboardKeys),
                                      UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
            }
            break;
        }
        case AssignmentPageSingleKey:
            FillSingleKeyPage(assignment_, key, static_cast<uint8_t>(capturedUsage_));
            break;
        case AssignmentPageMediaKey:
            FillMediaKeyPage(assignment_, key, EntryAt(config ? &config->mediaKeys : nullptr, mediaCombo_));
            break;
        case AssignmentPageFunction:
            FillFunctionKeyPage(assignment_, key, EntryAt(config ? &config->functionKeys : nullptr, functionCombo_));
            break;
        default:
            break;
    }
}

void MacroRecordDlg::ShowEditorState() {
    if (historyBar_) historyBar_->Update();
    ShowMeter();
    if (!status_) return;
    // Whatever saved last (an edit, an undo, an import) tells whether the file mirrors the dialog.
    QString text;
    if (!library_.lastSaveOk()) text = UiLanguage::Tr("The macro library could not be saved to macro.xml.");
    else if (repeatRefused_) text = RepeatRefusal();
    else if (noKeyboard_)
        text = UiLanguage::Tr("No keyboard is connected: a choice reaches the keyboard only when it is connected, so "
                              "OK writes nothing now.");
    // Which keys hold the group shown, so that an edit is never a surprise to them.
    for (const QString& line : {keptOlder_, holders_.UsedBy(library_, SelectedGroupRow())})
        if (!line.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    if (status_->text() != text) status_->setText(text);
}

void MacroRecordDlg::ShowFixedDelayPlayed() {
    if (!fixedDelayPlayed_) return;
    const QString text =
        state_.dlymode == DelayModeFixed ? KeyAndDelayAdapter::PlayedText(std::to_string(state_.delay)) : QString();
    if (fixedDelayPlayed_->text() != text) fixedDelayPlayed_->setText(text);
}

void MacroRecordDlg::ShowMeter() {
    if (!meter_) return;
    const MacroGroup* group = eventAdapter_->currentGroup();
    const int events = group ? group->EventCount() : 0;
    const bool cut = IsCutOnConfirm(events);
    const char* role = cut ? "warningtext" : "hint";
    const QString text =
        !group ? QString()
               : UiLanguage::Tr(cut ? "%1 of %2 key presses: only the first %2 are written to the key"
                                    : "%1 of %2 key presses")
                     .arg(KeysOfEvents(events))
                     .arg(kKeyboardKeys);
    if (meter_->text() != text) meter_->setText(text);
    if (meter_->property("role").toString() != QLatin1String(role)) {
        meter_->setProperty("role", role);
        meter_->style()->unpolish(meter_);
        meter_->style()->polish(meter_);
    }
}
// ---- opening on the key's assignment, and the rules of OK

void MacroRecordDlg::SetOpening(const DialogOpening& opening, const RecordedSlot* slot) {
    opening_ = opening;
    if (slot) openedSlot_ = *slot;
}

void MacroRecordDlg::ApplyOpening() {
    const DialogOpening& o = *opening_;
    if (tabs_) {
        const QSignalBlocker quiet(tabs_.data());
        tabs_->setCurrentIndex(o.page);
    }
    int row = o.groupRow;
    if (o.offerAddGroup && openedSlot_ &&
        ModalSeam::MessageBox(this,
                              UiLanguage::Tr("This key holds the macro “%1”, which is no longer in the library. Add it "
                                             "to the library as a group?")
                                  .arg(QString::fromStdString(openedSlot_->name)),
                              UiLanguage::Tr("Macro"), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk) {
        library_.groups.push_back(GroupOfSlot(*openedSlot_));
        library_.groups.back().name = library_.UniqueName(library_.groups.back().name, library_.GroupCount() - 1);
        library_.Save();
        if (groupAdapter_) groupAdapter_->NotifyDataSetChanged();
        row = library_.GroupCount() - 1;
    }
    if (groupList_) groupList_->SetSelectedRow(row);
    eventAdapter_->ShowGroup(library_.Group(row));
    if (o.macroCopy == MacroCopyState::Older) OfferCurrentVersion(row);
    if (o.mediaRow >= 0) UiEventHub::SelectComboItem(mediaCombo_, o.mediaRow, false);
    if (o.functionRow >= 0) UiEventHub::SelectComboItem(functionCombo_, o.functionRow, false);
    if (o.page == AssignmentPageSingleKey && o.singleKey != 0) {
        const char* name = NameForUsage(o.singleKey);
        ShowSingleKey(name ? name : std::to_string(o.singleKey), o.singleKey);
    }
}

void MacroRecordDlg::OfferCurrentVersion(int row) {
    const MacroGroup* group = library_.Group(row);
    if (!group) return;
    QStringList keys;
    for (const SelectedKey& key : selectedKeys_) keys << key.name;
    const QString key = keys.join(QStringLiteral(", "));
    const QString older =
        UiLanguage::Tr("%1 holds an older version of “%2”.").arg(key, QString::fromStdString(group->name));
    const bool write =
        ModalSeam::MessageBox(this,
                              older + u' ' +
                                  UiLanguage::Tr("Write the current version to %1? Cancel keeps the key as it is.").arg(key),
                              UiLanguage::Tr("Macro"), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk;
    if (!write) {
        keptOlder_ = older + u' ' + UiLanguage::Tr("OK writes the current version.");
        return;
    }
    // Written as OK writes it, once the dialog runs (ending it before would be undone by its start).
    QTimer::singleShot(0, this, [this] {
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
    rewrites_ = holders_.AskRewrites(this, library_, [&](const MacroHolder& h) {
        if (!clickedKeysWritten || h.profile != holdersProfile_) return false;
        return std::any_of(selectedKeys_.begin(), selectedKeys_.end(),
                           [&](const SelectedKey& k) { return k.keyCode == h.key; });
    });
    EndDialog(result);
}

QString MacroRecordDlg::RepeatRefusal() const {
    const QString typed = repeatEdit_ ? repeatEdit_->text().trimmed() : QString();
    if (typed.isEmpty()) return UiLanguage::Tr("The repeat count must be 1–255.");
    return UiLanguage::Tr("The repeat count must be 1–255, not %1.").arg(typed);
}

bool MacroRecordDlg::MayConfirm() {
    if (CurrentPage() == AssignmentPageMacro && repeatRefused_) {
        ModalSeam::MessageBox(this, RepeatRefusal(), UiLanguage::Tr(kWarning), ModalSeam::Buttons::Ok);
        if (repeatEdit_) repeatEdit_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    switch (RuleForConfirm(CurrentPage(), SelectedGroupRow(), capturedUsage_)) {
    case ConfirmRule::Write: return true;
    case ConfirmRule::ChooseGroup:
        ModalSeam::MessageBox(this, UiLanguage::Tr("Choose a macro group for the key first."), UiLanguage::Tr(kWarning),
                              ModalSeam::Buttons::Ok);
        return false;
    case ConfirmRule::AskDisable:
        return ModalSeam::MessageBox(this,
                                     UiLanguage::Tr("No key was pressed to send instead. Disable the key, so that it "
                                                    "sends nothing?"),
                                     UiLanguage::Tr(kWarning), ModalSeam::Buttons::OkCancel) == ModalSeam::IdOk;
    }
    return true;
}

ConfirmedChoice MacroRecordDlg::Choice() const {
    const AppConfig* config = AppConfig::instance();
    ConfirmedChoice choice;
    choice.page = CurrentPage();
    choice.group = library_.Group(SelectedGroupRow());
    if (choice.page == AssignmentPageMediaKey) choice.entry = EntryAt(config ? &config->mediaKeys : nullptr, mediaCombo_);
    if (choice.page == AssignmentPageFunction)
        choice.entry = EntryAt(config ? &config->functionKeys : nullptr, functionCombo_);
    return choice;
}
