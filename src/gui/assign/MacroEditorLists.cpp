/*
 * Wires the dialog's two template-based list views to their adapters: the group list to a
 * CMacroGroupAdapter and the key-press list to a KeyAndDelayAdapter, both given the library's
 * history so that their edits become steps of it. Build must run once with the window's widgets
 * before the lists exist; until then the view pointers are null. Group choices go out through the
 * listener, edits through the edited callback, and deletes and clears through the history bar's
 * notice. ShowMeter sets the shown group's length against the keyboard's limit.
 */
#include "assign/MacroEditorLists.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <algorithm>

#include "assign/CMacroGroupAdapter.h"
#include "assign/KeyAndDelayAdapter.h"
#include "assign/MacroHistoryBar.h"
#include "macro/AssignmentDialogState.h"
#include "macro/MacroLimits.h"
#include "toolkit/ItemTemplate.h"
#include "toolkit/UiHost.h"
#include "toolkit/UiLanguage.h"
#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"
#include "toolkit/WidgetTree.h"

namespace {

// Builds row templates with the program's loader, so that its own classes (editex) exist there.
ItemTemplate::Builder RowBuilder(const UiResources& resources) {
    // The builder holds resources by reference, so resources must live as long as the templates
    // that keep it.
    return [&resources](const QByteArray& layout, QWidget* parent) -> QWidget* {
        UiLoader loader(resources);
        QWidget* row = loader.Load(layout, parent);
        WidgetTree::AssignIds(row);
        return row;
    };
}

}  // namespace

MacroEditorLists::MacroEditorLists(MacroLibrary& library, MacroLibraryHistory& history,
                                   const AssignmentDialogState& state)
    : library_(library),
      history_(history),
      state_(state),
      eventAdapter_(std::make_shared<KeyAndDelayAdapter>(library)) {
    // The event adapter exists from construction, unlike the group adapter made in Build, so
    // events() and OnEventButton can reach it before any view does.
    eventAdapter_->editor().SetHistory(&history_);
}

MacroEditorLists::~MacroEditorLists() {
    // Detaching the adapters means the views, which outlive this object, no longer hold adapters
    // that reach the library.
    if (groupList_) groupList_->SetAdapter(nullptr);
    if (eventList_) eventList_->SetAdapter(nullptr);
}

void MacroEditorLists::Build(const UiHost& host, const UiResources& resources, QObject* context,
                             IOnMacroGroupClickedListener* listener, std::function<void()> edited) {
    listener_ = listener;
    // The layout is read once, before the template widgets are deleted below; the row templates
    // are built from this copy, not from the window.
    const QByteArray layout = resources.Read("LAYOUT:macro");
    auto* groupView = qobject_cast<QAbstractItemView*>(host.FindByName("macro_group", "listview"));
    auto* eventView = qobject_cast<QAbstractItemView*>(host.FindByName("key_info", "mclistview"));
    // The row templates are part of the layout; once read, the copies in the window go, so that
    // only real rows answer to their names.
    if (QWidget* templates = host.FindByName("item_templates")) delete templates;
    if (groupView) {
        groupList_ = new TemplateListView(
            groupView, ItemTemplate::FromLayout(layout, "macro_group_item", RowBuilder(resources)));
        groupAdapter_ = std::make_shared<CMacroGroupAdapter>(library_, listener);
        groupAdapter_->SetEditedHandler(edited);
        groupAdapter_->editor().SetHistory(&history_);
        CMacroGroupAdapter::Attach(*groupList_, groupAdapter_);
        // A row chosen with the arrow keys is chosen as a click chooses it.
        QObject::connect(groupView->selectionModel(), &QItemSelectionModel::currentRowChanged,
                         context, [this](const QModelIndex& current) {
                             // Only a row other than the one recorded in state_.groupsel reaches
                             // the listener, so a current row that already matches the saved
                             // choice does not announce it again.
                             if (current.isValid() && current.row() != state_.groupsel)
                                 listener_->OnMacroGroupClicked(current.row(), {});
                         });
    }
    if (eventView) {
        eventList_ = new TemplateListView(
            eventView, ItemTemplate::FromLayout(layout, "key_info_item", RowBuilder(resources)));
        eventAdapter_->SetEditedHandler(edited);
        KeyAndDelayAdapter::Attach(*eventList_, eventAdapter_);
        // After a drag the adapter returns the moved row's new place, which becomes the selection;
        // only then is the dialog told of the edit.
        eventList_->SetRowMoveHandler([this, edited](int from, int to) {
            eventList_->SetSelectedRow(eventAdapter_->OnMove(from, to));
            edited();
        });
        // Delete and Backspace on a selected row (the delay cells keep them for their text).
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
            // WidgetWithChildrenShortcut limits the keys to the list and its rows; the shortcut is
            // parented to the view and goes with it.
            auto* shortcut =
                new QShortcut(keys, eventView, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, context, [this, edited] {
                // With no selected row nothing is deleted and edited is not called.
                if (eventList_->SelectedRow() < 0) return;
                OnEventButton("item_delete");
                edited();
            });
        }
    }
    meter_ = qobject_cast<QLabel*>(host.FindByName("macro_meter", "text"));
}

int MacroEditorLists::SelectedGroupRow() const {
    return groupList_ ? groupList_->SelectedRow() : -1;
}

void MacroEditorLists::SelectGroupRow(int row) {
    if (groupList_) groupList_->SetSelectedRow(row);
}

void MacroEditorLists::ShowGroupsAgain(int row) {
    if (groupAdapter_) groupAdapter_->NotifyDataSetChanged();
    // The row is clamped to the last group: row 5 with 3 groups selects row 2, and with no groups
    // the row becomes -1.
    if (groupList_) groupList_->SetSelectedRow(std::min(row, library_.GroupCount() - 1));
}

void MacroEditorLists::OnGroupButton(bool add) {
    if (!groupAdapter_) return;
    const int selected = SelectedGroupRow();
    // Delete takes the selected group, or the last one when none is selected; its name is copied
    // now, as doomed is not used after OnDeleteButton.
    const MacroGroup* doomed =
        add ? nullptr : library_.Group(selected < 0 ? library_.GroupCount() - 1 : selected);
    const QString name = doomed ? QString::fromStdString(doomed->name) : QString();
    const bool hadGroup = doomed != nullptr;
    const int next =
        add ? groupAdapter_->OnAddButton(selected) : groupAdapter_->OnDeleteButton(selected);
    // The row is set only when it changed, but the listener always hears the selection as it then
    // stands.
    if (next != selected) groupList_->SetSelectedRow(next);
    listener_->OnMacroGroupClicked(SelectedGroupRow(), {});
    // The name typed next is the new group's, not a press of the button that still has the focus.
    if (add) groupAdapter_->BeginRename(next);
    // Only a delete that found a group puts up the notice with its Undo link; adding never does.
    if (hadGroup) bar_->Notify("Group “%1” deleted", name);
}

void MacroEditorLists::OnEventButton(const QString& name) {
    const int selected = eventList_ ? eventList_->SelectedRow() : -1;
    int next = selected;
    // Up and down return the moved row's new index; delete keeps next equal to selected, so the
    // selection row is not set again.
    if (name == "item_up") {
        next = eventAdapter_->OnUpButton(selected);
    } else if (name == "item_down") {
        next = eventAdapter_->OnDownButton(selected);
    } else if (name == "item_delete") {
        eventAdapter_->OnDeleteButton(selected);
    } else {
        // Any other name is taken as item_clear; the group and its name are read before clearing,
        // and the notice appears only if there were key presses to lose.
        const MacroGroup* group = eventAdapter_->currentGroup();
        const bool hadEvents = group && group->EventCount() > 0;
        const QString groupName = group ? QString::fromStdString(group->name) : QString();
        eventAdapter_->OnClearButton();
        if (hadEvents) bar_->Notify("Keys of “%1” cleared", groupName);
    }
    if (eventList_ && next != selected) eventList_->SetSelectedRow(next);
}

void MacroEditorLists::RefreshEvents() {
    eventAdapter_->NotifyDataSetChanged();
    // Scrolling to the bottom shows the last key press, the one a recording has just added.
    if (eventList_) eventList_->view()->scrollToBottom();
}

void MacroEditorLists::ShowMeter() {
    if (!meter_) return;
    const MacroGroup* group = eventAdapter_->currentGroup();
    const int events = group ? group->EventCount() : 0;
    // IsCutOnConfirm picks both the role and the longer text; KeysOfEvents turns the event count
    // into key presses for the first number, and kKeyboardKeys gives the second.
    const bool cut = IsCutOnConfirm(events);
    const char* role = cut ? "warningtext" : "hint";
    const QString text =
        !group
            ? QString()
            : UiLanguage::Tr(cut ? "%1 of %2 key presses: only the first %2 are written to the key"
                                 : "%1 of %2 key presses")
                  .arg(KeysOfEvents(events))
                  .arg(kKeyboardKeys);
    // Text and role are set only when they differ, so repeated calls neither relayout nor restyle
    // the label.
    if (meter_->text() != text) meter_->setText(text);
    if (meter_->property("role").toString() != QLatin1String(role)) {
        meter_->setProperty("role", role);
        // unpolish followed by polish makes the style sheet read the new role property; changing a
        // property alone does not restyle a widget.
        meter_->style()->unpolish(meter_);
        meter_->style()->polish(meter_);
    }
}

void MacroEditorLists::Retranslate() {
    // The rows are rebuilt first so their texts come in the new language, then the header and the
    // meter follow.
    eventAdapter_->NotifyDataSetChanged();
    if (eventList_) eventList_->RetranslateHeader();
    ShowMeter();
}
