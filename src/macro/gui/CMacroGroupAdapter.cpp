/*
 * Ties the group list view to the library. GetView fills each row's name box from its group. Event
 * hub subscriptions send row clicks to the listener and keystrokes in a name box to the editor's
 * Rename. The add, remove and button methods call MacroGroupEditor and then NotifyDataSetChanged
 * so the rows are rebuilt. All handlers hold the adapter only weakly and do nothing once it is
 * gone.
 */
#include "macro/gui/CMacroGroupAdapter.h"

#include <QLineEdit>

#include "ui/ItemPanel.h"
#include "ui/TemplateListView.h"
#include "ui/UiEventHub.h"
#include "ui/UiLanguage.h"

CMacroGroupAdapter::CMacroGroupAdapter(MacroLibrary& library, IOnMacroGroupClickedListener* listener)
    : library_(library), listener_(listener), editor_(library) {}

void CMacroGroupAdapter::Attach(TemplateListView& list, std::shared_ptr<CMacroGroupAdapter> adapter) {
    // The subscriptions outlive a replaced adapter; they then do nothing.
    std::weak_ptr<CMacroGroupAdapter> weak = adapter;
    if (UiEventHub* hub = UiEventHub::HubOf(list.view())) {
        TemplateListView* listPtr = &list;
        // A click on a row is handled only while the adapter lives; otherwise the event counts as
        // not handled.
        hub->Subscribe(list.view(), EventCmd, [weak, listPtr](UiEvent& e) {
            const auto self = weak.lock();
            return self && self->OnRowClick(*listPtr, e);
        });
        // Runs for every row built, also on each rebuild: the row joins the hub, and its name box
        // gets its own rename subscription.
        list.SetRowBuiltHandler([hub, weak](ItemPanel& row) {
            hub->Attach(row.root());
            if (QWidget* name = row.FindChild("group_name", "edit")) {
                hub->Subscribe(name, EventRENotify, [weak](UiEvent& e) {
                    const auto self = weak.lock();
                    return self && self->OnRename(e);
                });
                if (auto* edit = qobject_cast<QLineEdit*>(name))
                    QObject::connect(edit, &QLineEdit::editingFinished, edit, [weak, edit] {
                        const auto self = weak.lock();
                        // The row's user value, set in GetView, is the group's index.
                        const MacroGroup* group = self ? self->library_.Group(ItemPanel::UserValueOf(edit)) : nullptr;
                        if (!group || edit->text().toStdString() == group->name) return;
                        // The typed text was refused, for example as a name another group has, so
                        // the box goes back to the stored name and its tooltip is cleared.
                        edit->setText(QString::fromStdString(group->name));
                        edit->setToolTip({});
                    });
            }
        });
    }
    list.SetAdapter(std::move(adapter));
}

int CMacroGroupAdapter::GetCount() { return library_.GroupCount(); }

QString CMacroGroupAdapter::SpokenRow(int position) const {
    const MacroGroup* group = library_.Group(position);
    return group ? QString::fromStdString(group->name) : QString();
}

void CMacroGroupAdapter::GetView(int position, ItemPanel& item) {
    item.CreateChildren();
    // OnRename and the editingFinished handler read this position back as the group index.
    item.SetUserValue(position);
    auto* name = qobject_cast<QLineEdit*>(item.FindChild("group_name", "edit"));
    const MacroGroup* group = library_.Group(position);
    if (name && group) {
        const QString text = QString::fromStdString(group->name);
        // Rewriting an unchanged name would throw away the cursor of someone typing in it.
        if (name->text() != text) name->setText(text);
        name->setAccessibleName(UiLanguage::Tr("Group name"));
    }
}

bool CMacroGroupAdapter::OnRename(UiEvent& event) {
    auto* edit = qobject_cast<QLineEdit*>(event.sender.data());
    if (!edit) return false;
    const int index = ItemPanel::UserValueOf(edit);
    const std::string typed = edit->text().toStdString();
    // Whether the rename took is not used here; the tooltip below is worked out from the library
    // instead.
    editor_.Rename(index, typed);
    // Names are unique: a name another group has is shown as not taken, and dropped when the
    // typing ends.
    const bool taken = library_.HasName(typed, index);
    const QString why = taken ? UiLanguage::Tr("Another group is named “%1”: the name was not changed.").arg(edit->text())
                              : QString();
    if (edit->toolTip() != why) edit->setToolTip(why);
    // Runs on every keystroke, refused or not, so the dialog's status follows the typing.
    if (edited_) edited_();
    return true;
}

bool CMacroGroupAdapter::OnRowClick(const TemplateListView& list, UiEvent& event) {
    // event.value is the clicked position. The listener hears only when the library has a group at
    // that row's index, yet the click is always consumed.
    const ItemPanel* row = list.Row(event.value);
    const int index = row ? row->userValue() : -1;
    const MacroGroup* group = library_.Group(index);
    if (group && listener_) listener_->OnMacroGroupClicked(index, group->name);
    return true;
}

void CMacroGroupAdapter::AddNamedGroup(const std::string& name) {
    // Rows are rebuilt only when a group was added.
    if (editor_.AddNamedGroup(name)) NotifyDataSetChanged();
}

void CMacroGroupAdapter::AddDefaultGroup() {
    // The prefix is taken from the current translation on each add, so a language change applies
    // to the next name.
    editor_.SetNewGroupPrefix(UiLanguage::Tr("Group").toStdString());
    editor_.AddDefaultGroup();
    NotifyDataSetChanged();
}

void CMacroGroupAdapter::RemoveGroup(int index) {
    editor_.RemoveGroup(index);
    NotifyDataSetChanged();
}

int CMacroGroupAdapter::OnAddButton(int selectedRow) {
    editor_.SetNewGroupPrefix(UiLanguage::Tr("Group").toStdString());
    const int next = editor_.AddButton(selectedRow);
    NotifyDataSetChanged();
    return next;
}

int CMacroGroupAdapter::OnDeleteButton(int selectedRow) {
    const int next = editor_.DeleteButton(selectedRow);
    NotifyDataSetChanged();
    return next;
}
