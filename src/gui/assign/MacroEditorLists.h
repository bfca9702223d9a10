#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "toolkit/TemplateListView.h"

class AssignmentDialogState;
class CMacroGroupAdapter;
class IOnMacroGroupClickedListener;
class KeyAndDelayAdapter;
class MacroHistoryBar;
class MacroLibrary;
class MacroLibraryHistory;
class QLabel;
class QObject;
class UiHost;
class UiResources;

// The assignment dialog's macro editor: the list of the library's groups (macro_group), the list
// of the shown group's key presses (key_info) with their buttons, and the meter that says how many
// of the group's key presses the key takes. Every edit is a step of the library's history.
class MacroEditorLists {
public:
    // The library, its history and the settings must outlive the lists.
    MacroEditorLists(MacroLibrary& library, MacroLibraryHistory& history,
                     const AssignmentDialogState& state);
    // The lists outlive the dialog's members; they must not reach the library any more.
    ~MacroEditorLists();

    // Builds the lists from the dialog's layout. listener hears the group chosen (by a click or
    // with the arrow keys); edited is called after an edit typed into a row or made with the keys.
    void Build(const UiHost& host, const UiResources& resources, QObject* context,
               IOnMacroGroupClickedListener* listener, std::function<void()> edited);
    // Where the group and event buttons tell what a destructive step did.
    void SetNotices(MacroHistoryBar* bar) { bar_ = bar; }

    TemplateListView* groupList() const { return groupList_; }
    TemplateListView* eventList() const { return eventList_; }
    CMacroGroupAdapter* groups() const { return groupAdapter_.get(); }
    KeyAndDelayAdapter& events() const { return *eventAdapter_; }

    // The selected group's row, -1 for none.
    int SelectedGroupRow() const;
    void SelectGroupRow(int row);
    // After the groups were replaced: the rows again, with row (or the last) selected.
    void ShowGroupsAgain(int row);
    // groupAdd and groupDel.
    void OnGroupButton(bool add);
    // item_up, item_down, item_delete and item_clear.
    void OnEventButton(const QString& name);
    // The shown group's events changed outside the list (a recording): the rows again, the last in view.
    void RefreshEvents();
    void ShowMeter();
    // The header and the rows' texts in the current language.
    void Retranslate();

private:
    MacroLibrary& library_;
    MacroLibraryHistory& history_;
    const AssignmentDialogState& state_;
    IOnMacroGroupClickedListener* listener_ = nullptr;
    std::shared_ptr<CMacroGroupAdapter> groupAdapter_;
    std::shared_ptr<KeyAndDelayAdapter> eventAdapter_;
    QPointer<TemplateListView> groupList_;
    QPointer<TemplateListView> eventList_;
    QPointer<QLabel> meter_;
    MacroHistoryBar* bar_ = nullptr;
};
