#pragma once
#include <QPointer>
#include <memory>
#include <optional>

#include "assign/IOnMacroGroupClickedListener.h"
#include "assign/KeyListPages.h"
#include "assign/MacroEditorLists.h"
#include "assign/MacroHoldersNotice.h"
#include "assign/MacroPlaybackFields.h"
#include "assign/SelectedKey.h"
#include "assign/SingleKeyCapture.h"
#include "macro/AssignmentDialogState.h"
#include "macro/IKeyboardHookListener.h"
#include "macro/IMacroRecorderView.h"
#include "macro/MacroLibrary.h"
#include "macro/MacroLibraryHistory.h"
#include "macro/MacroRecorder.h"
#include "macro/ProgramClock.h"
#include "protocol/KeyAssignment.h"
#include "record/AssignmentContent.h"
#include "record/DialogOpening.h"
#include "toolkit/TemplateListView.h"
#include "toolkit/UiHostDialog.h"

class MacroFileTransfer;
class MacroHistoryBar;
class QCheckBox;
class QLabel;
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
    MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment,
                   QWidget* parent = nullptr, const ProgramClock& clock = ProgramClock::System());
    // Same, with the library in another file (tests).
    MacroRecordDlg(const SelectedKeySet& selectedKeys, KeyAssignment& assignment,
                   std::string libraryPath, QWidget* parent, const ProgramClock& clock);
    ~MacroRecordDlg() override;

    // Builds the layout and initialises the dialog; false with the reason when the layout is
    // missing or broken.
    bool Create(const UiResources& resources, QString* error = nullptr);

    bool OnKeyboardHookEvent(int& code, uint32_t& message, KeyboardHookEvent& event) override;
    void OnMacroGroupClicked(int row, const std::string& name) override;

    MacroLibrary& library() { return library_; }
    MacroLibraryHistory& history() { return history_; }
    MacroHistoryBar* historyBar() const { return historyBar_; }
    const MacroRecorder& recorder() const { return recorder_; }
    // The usage captured on the single-key tab in this dialog (0 for none).
    int capturedSingleKey() const { return single_.Captured(); }
    TemplateListView* groupList() const { return lists_.groupList(); }
    TemplateListView* eventList() const { return lists_.eventList(); }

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
    bool OnCommand(const UiEvent& event);
    bool OnRecordClicked(UiEvent& event);
    bool OnTabChanged(UiEvent& event);
    void Confirm();
    // The hook is on for the single-key tab and while recording.
    void ApplyHookRule(int page);
    // After every edit: the save status, the meter, the undo buttons.
    void ShowEditorState();
    // After the groups were replaced (undo, redo, import): rebuild and show the group at row.
    void ShowLibraryAgain(int row);
    int SelectedGroupRow() const;
    void ApplyOpening();
    // The rules of OK: false keeps the dialog open.
    bool MayConfirm();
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
    void RefreshEvents() override;

    MacroLibrary library_;
    MacroLibraryHistory history_{library_};
    KeyAssignment& assignment_;
    const SelectedKeySet& selectedKeys_;
    AssignmentDialogState& state_;
    MacroEditorLists lists_;
    MacroRecorder recorder_;
    MacroPlaybackFields playback_;
    SingleKeyCapture single_;
    KeyListPages keyLists_{state_};
    QPointer<QCheckBox> recordCheck_;
    QPointer<QTabWidget> tabs_;
    QPointer<QLabel> status_;
    MacroHistoryBar* historyBar_ = nullptr;  // a child of the dialog
    std::unique_ptr<MacroFileTransfer> transfer_;
    std::optional<DialogOpening> opening_;
    std::optional<RecordedSlot> openedSlot_;
    bool listening_ = false;
    bool noKeyboard_ = false;
    MacroHoldersNotice holders_;
    int holdersProfile_ = 0;
    std::vector<MacroRewrite> rewrites_;
    // Set when the key keeps its older version: the dialog says so while it is open.
    QString keptOlder_;
};
