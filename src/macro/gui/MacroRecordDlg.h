#pragma once
#include <QPointer>
#include <memory>
#include <optional>

#include "macro/AssignmentDialogState.h"
#include "macro/IKeyboardHookListener.h"
#include "macro/IMacroRecorderView.h"
#include "macro/IOnMacroGroupClickedListener.h"
#include "macro/MacroLibrary.h"
#include "macro/MacroLibraryHistory.h"
#include "macro/MacroRecorder.h"
#include "macro/ProgramClock.h"
#include "macro/gui/MacroHoldersNotice.h"
#include "macro/gui/SelectedKey.h"
#include "protocol/KeyAssignment.h"
#include "record/AssignmentContent.h"
#include "record/DialogOpening.h"
#include "ui/CheckGroup.h"
#include "ui/TemplateListView.h"
#include "ui/UiHostDialog.h"

class CMacroGroupAdapter;
class KeyAndDelayAdapter;
class MacroHistoryBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;


// The key assignment dialog (layout "macro"): chooses what the clicked key does — a recorded
// macro, a single key, a media key or a system function — and edits, records, imports and
// exports the macro library. It ends with kResultConfirmed after filling the caller's
// KeyAssignment from the shown tab, with kResultDelete for the delete button, and with
// kResultCancel otherwise. Edits of the library (macro.xml) and of the settings (store.xml) are
// saved as they happen, whatever the result.
//
// While it runs it listens to the keyboard hook: on the single-key tab, once "Press a key…" is
// pressed, the next key is captured and swallowed (other keys work as usual); on the macro tab, while "Start record" is checked, keys become events of the shown
// group and reach nothing else.
class MacroRecordDlg : public UiHostDialog,
                       public IKeyboardHookListener,
                       public IOnMacroGroupClickedListener,
                       private IMacroRecorderView {
    Q_OBJECT
public:
    static constexpr int kResultConfirmed = 1;
    static constexpr int kResultDelete = 65580;  // the id of btnDelete
    static constexpr int kResultCancel = 2;

    // Loads macro.xml at once. The set and the image are the caller's and must outlive the dialog.
    MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment, QWidget* parent = nullptr,
                   const ProgramClock& clock = ProgramClock::System());
    // Same, with the library in another file (tests).
    MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment, std::string libraryPath,
                   QWidget* parent, const ProgramClock& clock);
    ~MacroRecordDlg() override;

    // Builds the layout and initialises the dialog; false with the reason when the layout is
    // missing or broken.
    bool Create(const UiResources& resources, QString* error = nullptr);

    bool OnKeyboardHookEvent(int& code, uint32_t& message, KeyboardHookEvent& data) override;
    void OnMacroGroupClicked(int row, const std::string& name) override;

    MacroLibrary& library() { return library_; }
    MacroLibraryHistory& history() { return history_; }
    MacroHistoryBar* historyBar() const { return historyBar_; }
    const MacroRecorder& recorder() const { return recorder_; }
    // The usage captured on the single-key tab in this dialog (0 for none).
    int capturedSingleKey() const { return capturedUsage_; }
    TemplateListView* groupList() const { return groupList_; }
    TemplateListView* eventList() const { return eventList_; }

    // Before Create: open on the key's own assignment (slot: what the record knows of the key)
    // rather than on the last tab and choices of the settings.
    void SetOpening(const DialogOpening& opening, const RecordedSlot* slot);
    // Says that OK writes nothing while no keyboard is connected.
    void SetNoKeyboard(bool noKeyboard) { noKeyboard_ = noKeyboard; }
    // After kResultConfirmed, while the dialog lives: what the confirmed tab chose.
    ConfirmedChoice Choice() const;
    // Before Create: the keys holding macros by the record (names as the picture shows them), and
    // the profile the clicked keys are written in.
    void SetMacroHolders(std::vector<MacroHolder> holders, int profile);
    // After the dialog ended: the edited groups the user chose to write to the keys holding them.
    const std::vector<MacroRewrite>& Rewrites() const { return rewrites_; }

protected:
    bool OnEvent(UiEvent& event) override;
    // Escape and the window's close button cancel.
    void reject() override;
    // Texts the lists set from code follow a change of language.
    void changeEvent(QEvent* event) override;

private:
    void OnInitDialog(const UiResources& resources);
    void BuildLists(const UiResources& resources);
    bool OnCommand(const UiEvent& event);
    bool OnRecordClicked(UiEvent& event);
    bool OnTabChanged(UiEvent& event);
    bool OnEditChanged(UiEvent& event);
    bool OnComboChanged(UiEvent& event);
    void OnDelayMode(int mode);
    void OnGroupButton(bool add);
    void OnEventButton(const QString& name);
    void Import();
    // The selected group, or the whole library.
    void Export(bool wholeLibrary);
    void Confirm();
    // The hook is on for the single-key tab and while recording.
    void ApplyHookRule(int page);
    // After every edit: the save status, the meter, the undo buttons.
    void ShowEditorState();
    void ShowMeter();
    // What the keyboard plays for the fixed delay, beside its box.
    void ShowFixedDelayPlayed();
    // After the groups were replaced (undo, redo, import): rebuild and show the group at row.
    void ShowLibraryAgain(int row);
    int SelectedGroupRow() const;
    void ApplyOpening();
    // The rules of OK: false keeps the dialog open.
    bool MayConfirm();
    // Why the repeat field's text is not kept, in the user's language.
    QString RepeatRefusal() const;
    // Ends the dialog with result, first offering to write edited groups to the keys holding them.
    void Finish(int result);
    // The opened key holds an older version of the group at row: write the current one or keep it.
    void OfferCurrentVersion(int row);

    // IMacroRecorderView
    int CurrentPage() const override;
    bool IsRecordChecked() const override;
    void ShowRecordLimitWarning(const char* text, const char* caption) override;
    void StopRecording() override;
    void ShowSingleKey(const std::string& name, uint8_t usage) override;
    void ForgetSingleKey() override;
    // The single key is taken (or the capture was left): the "Press a key…" button is up again
    // and has the focus.
    void EndSingleCapture();
    void RefreshEvents() override;

    QPointer<TemplateListView> groupList_;
    QPointer<TemplateListView> eventList_;
    MacroLibrary library_;
    MacroLibraryHistory history_{library_};
    KeyAssignment& assignment_;
    const SelectedKeySet& selectedKeys_;
    AssignmentDialogState& state_;
    std::shared_ptr<CMacroGroupAdapter> groupAdapter_;
    std::shared_ptr<KeyAndDelayAdapter> eventAdapter_;
    MacroRecorder recorder_;
    CheckGroup delayModes_;
    QPointer<QLineEdit> repeatEdit_;
    QPointer<QLineEdit> delayEdit_;
    QPointer<QCheckBox> recordCheck_;
    QPointer<QCheckBox> singleRecordCheck_;
    QPointer<QLabel> singleKeyText_;
    QPointer<QTabWidget> tabs_;
    QPointer<QComboBox> mediaCombo_;
    QPointer<QComboBox> functionCombo_;
    QPointer<QLabel> status_;
    QPointer<QLabel> meter_;
    QPointer<QLabel> fixedDelayPlayed_;
    MacroHistoryBar* historyBar_ = nullptr;  // a child of the dialog
    QPointer<QPushButton> singleCapture_;
    uint32_t captureKey_ = 0;  // the key being captured, until its release
    int capturedUsage_ = 0;
    std::optional<DialogOpening> opening_;
    std::optional<RecordedSlot> openedSlot_;
    bool listening_ = false;
    // The repeat field holds a value out of range (the last good one stays in the settings).
    bool repeatRefused_ = false;
    bool noKeyboard_ = false;
    MacroHoldersNotice holders_;
    int holdersProfile_ = 0;
    std::vector<MacroRewrite> rewrites_;
    // Set when the key keeps its older version: the dialog says so while it is open.
    QString keptOlder_;
};
