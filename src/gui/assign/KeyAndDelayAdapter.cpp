/*
 * Fills and edits the key-and-delay list. GetView writes each event of the shown group into a
 * row's labels and delay box, and Attach subscribes every built row's delay box so that typed
 * delays reach OnDelayEdited. Each button operation goes through the MacroEventEditor and then
 * Changed, which rebuilds the rows only while a group is shown. The subscriptions hold the adapter
 * weakly, so once it is replaced they do nothing.
 */
#include "assign/KeyAndDelayAdapter.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

#include "base/NumberText.h"
#include "protocol/KeyAssignmentCodec.h"
#include "toolkit/ItemPanel.h"
#include "toolkit/TemplateListView.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiLanguage.h"

namespace {

// A row without the named "text" child is left as it is.
void SetLabel(const ItemPanel& item, const char* name, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(item.FindChild(name, "text"))) label->setText(text);
}

}  // namespace

// The written number is parsed and then passed through PlayedDelayMs. The note stays empty only
// when the text is a valid delay, is not empty, and plays unchanged. An empty delay therefore
// always gets a note.
QString KeyAndDelayAdapter::PlayedText(const std::string& delay) {
    const auto written = static_cast<uint32_t>(ParseDecimal32(delay));
    const uint32_t played = PlayedDelayMs(written);
    const bool exact = MacroEventEditor::IsDelayText(delay) && !delay.empty() && played == written;
    return exact ? QString() : UiLanguage::Tr("→ %1 ms").arg(played);
}

void KeyAndDelayAdapter::Attach(TemplateListView& list,
                                std::shared_ptr<KeyAndDelayAdapter> adapter) {
    std::weak_ptr<KeyAndDelayAdapter> weak = adapter;
    // Without a hub, no row subscribes and typed delays go unhandled, but the adapter is still
    // handed to the list.
    if (UiEventHub* hub = UiEventHub::HubOf(list.view())) {
        list.SetRowBuiltHandler([hub, weak](ItemPanel& row) {
            // Every widget of the row is attached to the hub, so its events reach the subscription
            // made just below.
            for (const QPointer<QWidget>& w : row.widgets())
                if (w) hub->Attach(w);
            if (QWidget* delay = row.FindChild("key_delay", "editex"))
                hub->Subscribe(delay, EventRENotify, [weak](UiEvent& e) {
                    const auto self = weak.lock();
                    return self && self->OnDelayEdited(e);
                });
        });
    }
    list.SetAdapter(std::move(adapter));
}

// The children are made even for a position without an event; such a row keeps empty labels and no
// user value of its own.
void KeyAndDelayAdapter::GetView(int position, ItemPanel& item) {
    item.CreateChildren();
    const MacroGroup* group = editor_.currentGroup();
    const MacroEvent* event = group ? group->Event(position) : nullptr;
    if (!event) return;
    SetLabel(item, "key_code", UiLanguage::Tr(event->code.c_str()));
    SetLabel(item, "key_name", QString::fromStdString(event->name));
    SetLabel(item, "key_state", UiLanguage::Tr(MacroEventEditor::StateText(event->state)));
    // OnDelayEdited reads this value back from the delay box to find its event.
    item.SetUserValue(position);
    if (auto* delay = qobject_cast<QLineEdit*>(item.FindChild("key_delay", "editex"))) {
        const QString text = UiLanguage::Tr(event->delay.c_str());
        // Writing only a changed text keeps the cursor of someone typing in the box.
        if (delay->text() != text) delay->setText(text);
        delay->setAccessibleName(UiLanguage::Tr("Delay of step %1 in ms").arg(position + 1));
    }
    SetLabel(item, "key_delay_played", PlayedText(event->delay));
}

QString KeyAndDelayAdapter::SpokenRow(int position) const {
    const MacroGroup* group = editor_.currentGroup();
    const MacroEvent* event = group ? group->Event(position) : nullptr;
    if (!event) return {};
    QString text = UiLanguage::Tr("%1, %2, %3 ms")
                       .arg(QString::fromStdString(event->name),
                            UiLanguage::Tr(MacroEventEditor::StateText(event->state)),
                            UiLanguage::Tr(event->delay.c_str()));
    // The played delay is always spoken, even when it equals the written one.
    const uint32_t played = PlayedDelayMs(static_cast<uint32_t>(ParseDecimal32(event->delay)));
    return text + UiLanguage::Tr(", plays as %1 ms").arg(played);
}

QString KeyAndDelayAdapter::GetColumnName(int column) const {
    return QStringLiteral("col%1").arg(column + 1);
}

// Column 5 never sorts, and a column outside 0..count-1 is refused. A None or Down mark becomes Up
// and an Up mark becomes Down, so clicking one column twice gives Up, then Down. All other columns
// lose their mark.
bool KeyAndDelayAdapter::OnSort(int column, SortMark* marks, int count) {
    if (column == 5) return false;
    if (column < 0 || column >= count) return false;
    SortMark next = marks[column];
    if (next == SortMark::None || next == SortMark::Down)
        next = SortMark::Up;
    else if (next == SortMark::Up)
        next = SortMark::Down;
    for (int i = 0; i < count; ++i) marks[i] = SortMark::None;
    marks[column] = next;
    return true;
}

void KeyAndDelayAdapter::ShowGroup(MacroGroup* group) {
    editor_.ShowGroup(group);
    NotifyDataSetChanged();
}

// Without a shown group the list is not rebuilt.
void KeyAndDelayAdapter::Changed() {
    if (editor_.currentGroup()) NotifyDataSetChanged();
}

int KeyAndDelayAdapter::OnUpButton(int selectedRow) {
    const int next = editor_.UpButton(selectedRow);
    Changed();
    return next;
}

int KeyAndDelayAdapter::OnDownButton(int selectedRow) {
    const int next = editor_.DownButton(selectedRow);
    Changed();
    return next;
}

void KeyAndDelayAdapter::OnDeleteButton(int selectedRow) {
    editor_.RemoveEvent(selectedRow);
    Changed();
}

// After a move the selection follows the row to `to`, capped at the last event: moving to 7 with
// five events selects 4. A refused move keeps `from`.
int KeyAndDelayAdapter::OnMove(int from, int to) {
    const bool moved = editor_.Move(from, to);
    Changed();
    return moved ? std::min(to, editor_.EventCount() - 1) : from;
}

void KeyAndDelayAdapter::OnClearButton() {
    editor_.Clear();
    Changed();
}

// The sender's user value is the event's index. Results other than Rejected and Stored leave the
// tooltip as it was.
bool KeyAndDelayAdapter::OnDelayEdited(UiEvent& event) {
    auto* edit = qobject_cast<QLineEdit*>(event.sender.data());
    if (!edit) return false;
    const int index = ItemPanel::UserValueOf(edit);
    const MacroEventEditor::DelayEdit result = editor_.EditDelay(index, edit->text().toStdString());
    const MacroEvent* stored =
        editor_.currentGroup() ? editor_.currentGroup()->Event(index) : nullptr;
    if (result == MacroEventEditor::DelayEdit::Rejected) {
        edit->setText(QString::fromStdString(stored->delay));
        // Put back, and the cell says why.
        const QString why =
            UiLanguage::Tr("A delay is a whole number of milliseconds from 0 to 31000.");
        edit->setToolTip(why);
        if (edit->isVisible())
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit);
    } else if (result == MacroEventEditor::DelayEdit::Stored) {
        edit->setToolTip({});
    }
    // The row is not rebuilt for a delay (that would take the cursor away); its label is beside the edit.
    auto* played = edit->parentWidget()
                       ? edit->parentWidget()->findChild<QLabel*>("key_delay_played")
                       : nullptr;
    // The note follows the stored delay, not the typed text, so after a rejection it matches the
    // restored value.
    if (stored && played) played->setText(PlayedText(stored->delay));
    if (edited_) edited_();
    return true;
}
