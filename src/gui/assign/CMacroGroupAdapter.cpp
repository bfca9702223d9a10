#include "assign/CMacroGroupAdapter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "toolkit/ItemPanel.h"
#include "toolkit/TemplateListView.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"

// The keys and clicks of renaming: F2 in the list and a double click on a name start it, Escape
// ends it (the name typed so far is kept: every keystroke was saved) instead of closing the
// dialog. While no renaming runs, a name box takes no click of its own: the list selects the row.
class CMacroGroupAdapter::RenameKeys : public QObject {
public:
    RenameKeys(std::weak_ptr<CMacroGroupAdapter> adapter, QAbstractItemView* view)
        : QObject(view), adapter_(std::move(adapter)), view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto self = adapter_.lock();
        if (!self) return false;
        const QEvent::Type type = event->type();
        if (watched == view_) {
            if (type != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F2)
                return false;
            self->BeginRename(view_->currentIndex().row());
            return true;
        }
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit) return false;
        if (!edit->isReadOnly()) {
            if (type != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                return false;
            view_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (type == QEvent::MouseButtonDblClick) {
            self->BeginRename(ItemPanel::UserValueOf(edit));
            return true;
        }
        // The list has seen the click already (its filter runs first); the box keeps no cursor.
        return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
               type == QEvent::MouseMove;
    }

private:
    std::weak_ptr<CMacroGroupAdapter> adapter_;
    QAbstractItemView* view_;
};

CMacroGroupAdapter::CMacroGroupAdapter(MacroLibrary& library,
                                       IOnMacroGroupClickedListener* listener)
    : library_(library), listener_(listener), editor_(library) {}

void CMacroGroupAdapter::Attach(TemplateListView& list,
                                std::shared_ptr<CMacroGroupAdapter> adapter) {
    // The subscriptions outlive a replaced adapter; they then do nothing.
    std::weak_ptr<CMacroGroupAdapter> weak = adapter;
    adapter->list_ = &list;
    if (UiEventHub* hub = UiEventHub::HubOf(list.view())) {
        TemplateListView* listPtr = &list;
        QAbstractItemView* view = list.view();
        // A double click beside a name reaches the list itself.
        QObject::connect(view, &QAbstractItemView::doubleClicked, view,
                         [weak](const QModelIndex& index) {
                             if (const auto self = weak.lock()) self->BeginRename(index.row());
                         });
        auto* keys = new RenameKeys(weak, view);
        view->installEventFilter(keys);
        hub->Subscribe(list.view(), EventCmd, [weak, listPtr](UiEvent& e) {
            const auto self = weak.lock();
            return self && self->OnRowClick(*listPtr, e);
        });
        list.SetRowBuiltHandler([hub, weak, view, keys](ItemPanel& row) {
            hub->Attach(row.root());
            if (QWidget* name = row.FindChild("group_name", "edit")) {
                hub->Subscribe(name, EventRENotify, [weak](UiEvent& e) {
                    const auto self = weak.lock();
                    return self && self->OnRename(e);
                });
                if (auto* edit = qobject_cast<QLineEdit*>(name)) {
                    SetRenaming(*edit, false, view);
                    edit->installEventFilter(keys);
                    QObject::connect(edit, &QLineEdit::editingFinished, edit, [weak, edit, view] {
                        // Return ends the renaming as leaving the box does; the list then has the keys.
                        const bool hadFocus = edit->hasFocus();
                        if (!edit->isReadOnly()) SetRenaming(*edit, false, view);
                        if (hadFocus) view->setFocus(Qt::OtherFocusReason);
                        const auto self = weak.lock();
                        const MacroGroup* group =
                            self ? self->library_.Group(ItemPanel::UserValueOf(edit)) : nullptr;
                        if (!group || edit->text().toStdString() == group->name) return;
                        edit->setText(QString::fromStdString(group->name));
                        edit->setToolTip({});
                    });
                }
            }
        });
    }
    list.SetAdapter(std::move(adapter));
}

void CMacroGroupAdapter::SetRenaming(QLineEdit& edit, bool renaming, QWidget* list) {
    edit.setReadOnly(!renaming);
    // Until then the focus a click gives goes to the list, where the arrow keys choose a group.
    edit.setFocusProxy(renaming ? nullptr : list);
    edit.setCursor(renaming ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void CMacroGroupAdapter::BeginRename(int row) {
    const ItemPanel* panel = list_ ? list_->Row(row) : nullptr;
    auto* edit = panel ? qobject_cast<QLineEdit*>(panel->FindChild("group_name", "edit")) : nullptr;
    if (!edit) return;
    // The group renamed is the one shown.
    if (list_->SelectedRow() != row) list_->SetSelectedRow(row);
    SetRenaming(*edit, true, list_->view());
    // Made with the row, the edit would come last in the dialog's Tab order: it follows its list.
    QWidget::setTabOrder(list_->view(), edit);
    list_->view()->scrollTo(list_->view()->model()->index(row, 0));
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

int CMacroGroupAdapter::GetCount() { return library_.GroupCount(); }

QString CMacroGroupAdapter::SpokenRow(int position) const {
    const MacroGroup* group = library_.Group(position);
    return group ? QString::fromStdString(group->name) : QString();
}

void CMacroGroupAdapter::GetView(int position, ItemPanel& item) {
    item.CreateChildren();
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
    editor_.Rename(index, typed);
    // Names are unique: a name another group has is shown as not taken, and dropped when the
    // typing ends.
    const bool taken = library_.HasName(typed, index);
    const QString why =
        taken ? UiLanguage::Tr("Another group is named “%1”: the name was not changed.")
                    .arg(edit->text())
              : QString();
    if (edit->toolTip() != why) edit->setToolTip(why);
    if (edited_) edited_();
    return true;
}

bool CMacroGroupAdapter::OnRowClick(const TemplateListView& list, UiEvent& event) {
    const ItemPanel* row = list.Row(event.value);
    const int index = row ? row->userValue() : -1;
    const MacroGroup* group = library_.Group(index);
    if (group && listener_) listener_->OnMacroGroupClicked(index, group->name);
    return true;
}

void CMacroGroupAdapter::AddNamedGroup(const std::string& name) {
    if (editor_.AddNamedGroup(name)) NotifyDataSetChanged();
}

void CMacroGroupAdapter::AddDefaultGroup() {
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
