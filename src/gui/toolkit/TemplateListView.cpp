/*
 * Connects a QAbstractItemView to a ListAdapterBase. The view gets an empty RowModel whose counts
 * mirror a vector of ItemPanel rows, and each panel's widgets go into the view as index widgets.
 * The adapter's observer calls Refresh, which grows or shrinks the panels and the model together
 * and lets the adapter fill every panel. A panel is placed in the view once, the first time it has
 * children. Header clicks ask a McListAdapterBase for sort marks, a drag only hands a move to a
 * handler, and a filter on row controls makes clicks select the row.
 */
#include "toolkit/TemplateListView.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDataStream>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QVariant>

namespace {
// The view property under which the controller stores itself, so that Of can find it from the view
// alone.
constexpr const char* kControllerProperty = "kbd_template_list";
// The private MIME type of a dragged row; its data is the row number as text.
constexpr const char* kRowMime = "application/x-kbdconf-row";
}  // namespace

// Rows without data of their own: the row widgets show everything.
class RowModel : public QAbstractTableModel {
public:
    explicit RowModel(TemplateListView* owner) : QAbstractTableModel(owner) {}

    // Kept equal to the controller's row count by Insert and Remove.
    int rows = 0;
    int columns = 1;
    // Zero until the first placed row gives its size hint; while it is zero, no size hint is
    // reported and the view uses its own.
    int rowHeight = 0;
    QStringList headers;
    // Reads the adapter at call time, so it follows SetAdapter without being set again.
    std::function<QString(int)> spoken;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::SizeHintRole && index.isValid() && rowHeight > 0)
            return QSize(0, rowHeight);
        if (role == Qt::AccessibleTextRole && index.isValid() && spoken) return spoken(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= headers.size())
            return {};
        return QCoreApplication::translate("macro", headers[section].toUtf8().constData());
    }
    void Insert(int from, int to) {
        beginInsertRows({}, from, to);
        // Rows are only ever added or taken off at the end, so the new count follows from the
        // range: inserting 3..4 gives 5 rows, and removing 3..4 leaves 3.
        rows = to + 1;
        endInsertRows();
    }
    void Remove(int from, int to) {
        beginRemoveRows({}, from, to);
        rows = from;
        endRemoveRows();
    }
    void HeadersChanged() { emit headerDataChanged(Qt::Horizontal, 0, columns - 1); }

    // Dragging rows: only between rows, only within the view.
    std::function<void(int, int)> move;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // Rows can be dragged, but only the root accepts drops, so a row lands between rows rather
        // than onto one.
        if (move && index.isValid()) f |= Qt::ItemIsDragEnabled;
        if (move && !index.isValid()) f |= Qt::ItemIsDropEnabled;
        return f;
    }
    Qt::DropActions supportedDropActions() const override {
        return move ? Qt::MoveAction : Qt::IgnoreAction;
    }
    QStringList mimeTypes() const override { return {kRowMime}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        if (indexes.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        // Only the first index's row is carried; in single selection there is just one.
        data->setData(kRowMime, QByteArray::number(indexes.first().row()));
        return data;
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                      const QModelIndex& parent) override {
        if (!move || !data || !data->hasFormat(kRowMime)) return false;
        bool ok = false;
        const int from = data->data(kRowMime).toInt(&ok);
        // Data that is not a number, or names a row outside the current rows, is refused.
        if (!ok || from < 0 || from >= rows) return false;
        // row is -1 for a drop onto a row or past the end. A drop onto a row means before that
        // row, and past the end means after the last row.
        int before = row >= 0 ? row : parent.isValid() ? parent.row() : rows;
        // Taken out first, the row leaves a gap above the places below it.
        const int to = before > from ? before - 1 : before;
        if (to != from) move(from, to);
        // The rows are rebuilt by the adapter's change; the view must not remove any itself.
        return false;
    }
};

TemplateListView::TemplateListView(QAbstractItemView* view, ItemTemplate itemTemplate)
    : QObject(view), view_(view), template_(std::move(itemTemplate)), model_(new RowModel(this)) {
    view->setProperty(kControllerProperty, QVariant::fromValue<QObject*>(this));
    const QString headers = view->property("headers").toString();
    if (!headers.isEmpty()) model_->headers = headers.split(';');
    // At least one column, even without headers; marks_ holds one sort mark per column.
    model_->columns = std::max<int>(1, model_->headers.size());
    marks_.assign(static_cast<size_t>(model_->columns), McListAdapterBase::SortMark::None);
    view->setModel(model_);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows show widgets rather than model data, so the view itself never edits.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setSortingEnabled(false);
        QHeaderView* header = tree->header();
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // Column -1 shows no sort indicator until the adapter sets marks.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        header->setStretchLastSection(true);
        connect(header, &QHeaderView::sectionClicked, this, &TemplateListView::OnHeaderClicked);
    }
}

TemplateListView::~TemplateListView() {
    // Unregisters, so the adapter never calls Refresh on a destroyed controller.
    if (adapter_) adapter_->RemoveObserver(observerId_);
}

TemplateListView* TemplateListView::Of(const QAbstractItemView* view) {
    return view ? qobject_cast<TemplateListView*>(
                      view->property(kControllerProperty).value<QObject*>())
                : nullptr;
}

void TemplateListView::SetAdapter(std::shared_ptr<ListAdapterBase> adapter) {
    // The old adapter's observer is removed first, so that adapter can no longer trigger a
    // Refresh.
    if (adapter_) adapter_->RemoveObserver(observerId_);
    adapter_ = std::move(adapter);
    if (adapter_) observerId_ = adapter_->AddObserver([this] { Refresh(); });
    model_->spoken = [this](int row) { return adapter_ ? adapter_->SpokenRow(row) : QString(); };
    Refresh();
}

int TemplateListView::ColumnCount() const { return model_->columns; }

ItemPanel* TemplateListView::Row(int row) const {
    return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)].get() : nullptr;
}

int TemplateListView::SelectedRow() const {
    if (!view_ || !view_->selectionModel()) return -1;
    const QModelIndexList selected = view_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TemplateListView::SetSelectedRow(int row) {
    if (!view_ || !view_->selectionModel()) return;
    // -1 clears; any other row outside the list leaves the current selection as it is.
    if (row == -1) {
        view_->selectionModel()->clearSelection();
        return;
    }
    if (row < 0 || row >= RowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TemplateListView::Refresh() {
    if (!view_) return;
    // A negative count counts as zero and no adapter means no rows, so the fill loop below never
    // runs without an adapter.
    const int count = adapter_ ? std::max(0, adapter_->GetCount()) : 0;
    const int old = RowCount();
    if (count > old) {
        for (int i = old; i < count; ++i)
            rows_.push_back(std::make_unique<ItemPanel>(template_, view_->viewport()));
        placed_.resize(static_cast<size_t>(count), false);
        model_->Insert(old, count - 1);
    } else if (count < old) {
        // A selection on a row that went away is gone; Qt would move it to a neighbour.
        const int selected = SelectedRow();
        // The view lets go of the cells of removed rows itself.
        model_->Remove(count, old - 1);
        rows_.resize(static_cast<size_t>(count));
        placed_.resize(static_cast<size_t>(count));
        // A selection that was on a remaining row is set again.
        if (selected >= count)
            view_->selectionModel()->clear();
        else
            SetSelectedRow(selected);
    }
    for (int i = 0; i < count; ++i) {
        ItemPanel& panel = *rows_[static_cast<size_t>(i)];
        const bool hadChildren = panel.HasChildren();
        adapter_->GetView(i, panel);
        // A panel that gained its children during this fill was just built, so the handler runs
        // once per panel, after the adapter's first fill of it.
        if (!hadChildren && panel.HasChildren() && rowBuilt_) rowBuilt_(panel);
        // Placing waits until the adapter has built the row's widgets, and each row is placed only
        // once.
        if (!placed_[static_cast<size_t>(i)] && panel.HasChildren()) PlaceRow(i);
    }
}

void TemplateListView::PlaceRow(int row) {
    ItemPanel& panel = *rows_[static_cast<size_t>(row)];
    placed_[static_cast<size_t>(row)] = true;
    QWidget* root = panel.root();
    if (model_->rowHeight == 0) {
        // The first placed row fixes the height of every row; layoutChanged makes the view ask for
        // the size hints again.
        model_->rowHeight = root->sizeHint().height();
        if (model_->rowHeight > 0) emit model_->layoutChanged();
    }
    for (const QPointer<QWidget>& w : panel.widgets()) {
        // The focusable controls of a row get this controller's filter, so that clicking one
        // selects its row.
        if (w && w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    }
    auto* mc = dynamic_cast<McListAdapterBase*>(adapter_.get());
    if (!mc) {
        // A single-column view shows the whole row widget in column 0.
        view_->setIndexWidget(model_->index(row, 0), root);
        PlaceInTabOrder(row);
        return;
    }
    for (int c = 0; c < ColumnCount(); ++c) {
        // Each column's cell is the row's child with that column's name; a column whose child is
        // missing stays empty.
        if (QWidget* cell = panel.FindChild(mc->GetColumnName(c))) {
            view_->setIndexWidget(model_->index(row, c), cell);
            // The first row sizes every column except the last, which stretches, to fit its cell.
            if (auto* tree = qobject_cast<QTreeView*>(view_.data());
                tree && row == 0 && c + 1 < ColumnCount())
                tree->header()->resizeSection(
                    c, std::max(cell->minimumWidth(), cell->sizeHint().width()));
        }
    }
    // The cells now sit in the view, so the emptied row root is hidden.
    root->hide();
    PlaceInTabOrder(row);
}

namespace {
// A control of a row the Tab key stops at; an edit that passes its focus to the list is none.
bool IsStop(const QWidget* w) { return w && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }
}  // namespace

// The row's Tab stops follow the last stop of the nearest earlier row that has any, or the view
// itself when none does. E.g. for row 2, if row 1 has no stops and row 0 ends with edit e, the
// row's stops follow e in order.
void TemplateListView::PlaceInTabOrder(int row) {
    // Index widgets join the end of the window's Tab order; a row's editors follow the list, row
    // after row, as they are laid out.
    QWidget* before = view_;
    for (int r = row - 1; r >= 0 && before == view_; --r)
        for (const QPointer<QWidget>& w : rows_[static_cast<size_t>(r)]->widgets())
            if (IsStop(w)) before = w;
    for (const QPointer<QWidget>& w : rows_[static_cast<size_t>(row)]->widgets()) {
        if (!IsStop(w)) continue;
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

bool TemplateListView::eventFilter(QObject* watched, QEvent* event) {
    // An edit inside a row takes the mouse itself; the row is still the one clicked.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && view_) {
            for (int i = 0; i < RowCount(); ++i) {
                if (!rows_[static_cast<size_t>(i)]->widgets().contains(
                        qobject_cast<QWidget*>(watched)))
                    continue;
                // A press selects the row, and a release reports a click on the row's first column
                // as the view's clicked signal.
                if (event->type() == QEvent::MouseButtonPress)
                    SetSelectedRow(i);
                else
                    emit view_->clicked(model_->index(i, 0));
                break;
            }
        }
    }
    // The event is never consumed, so the control still handles the mouse itself.
    return QObject::eventFilter(watched, event);
}

void TemplateListView::RetranslateHeader() { model_->HeadersChanged(); }

void TemplateListView::SetRowMoveHandler(std::function<void(int from, int to)> handler) {
    model_->move = std::move(handler);
    if (!view_) return;
    // An empty handler turns dragging and dropping off again.
    const bool on = static_cast<bool>(model_->move);
    view_->setDragEnabled(on);
    view_->setAcceptDrops(on);
    view_->viewport()->setAcceptDrops(on);
    view_->setDropIndicatorShown(on);
    view_->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    view_->setDefaultDropAction(Qt::MoveAction);
}

void TemplateListView::OnHeaderClicked(int column) {
    auto* mc = dynamic_cast<McListAdapterBase*>(adapter_.get());
    // The adapter works on a copy. The marks are kept only when OnSort returns true, and never
    // change without a multi-column adapter.
    std::vector<McListAdapterBase::SortMark> marks = marks_;
    if (mc && mc->OnSort(column, marks.data(), static_cast<int>(marks.size()))) marks_ = marks;
    ShowMarks();
}

void TemplateListView::ShowMarks() {
    auto* tree = qobject_cast<QTreeView*>(view_.data());
    if (!tree) return;
    // The header shows one indicator: the first marked column wins, with Up shown as ascending and
    // any other mark as descending.
    for (size_t c = 0; c < marks_.size(); ++c) {
        if (marks_[c] == McListAdapterBase::SortMark::None) continue;
        tree->header()->setSortIndicator(static_cast<int>(c),
                                         marks_[c] == McListAdapterBase::SortMark::Up
                                             ? Qt::AscendingOrder
                                             : Qt::DescendingOrder);
        return;
    }
    // No column is marked, so the indicator is hidden.
    tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
}
