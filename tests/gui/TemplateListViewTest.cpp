/*
 * Checks TemplateListView, which fills a QListView or QTreeView with one widget panel per adapter
 * row, built from a named widget in a .ui layout. The adapter's GetView fills each panel and may
 * create its children only once, so building stays limited to new rows as the count changes.
 * Selection follows the adapter's rows, and a click inside a row's widget selects and reports that
 * row. In a tree view each column holds its own child, and header clicks only change the sort
 * marks through OnSort, never the row order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>

#include "toolkit/TemplateListView.h"
#include "toolkit/UiLoader.h"
#include "toolkit/UiResources.h"
#include "toolkit/WidgetTree.h"

namespace {

// row_item holds one QLineEdit. mc_item has one container per column, col1 and col2, each holding
// a cell, and cell_b uses the toolkit class "editex".
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QWidget" name="window">
  <widget class="QWidget" name="templates">
   <widget class="QWidget" name="row_item">
    <layout class="QHBoxLayout" name="l1"><item><widget class="QLineEdit" name="row_edit"/></item></layout>
   </widget>
   <widget class="QWidget" name="mc_item">
    <layout class="QHBoxLayout" name="l2">
     <item><widget class="QWidget" name="col1"><layout class="QHBoxLayout" name="c1"><item><widget class="QLabel" name="cell_a"/></item></layout></widget></item>
     <item><widget class="QWidget" name="col2"><layout class="QHBoxLayout" name="c2"><item><widget class="editex" name="cell_b"/></item></layout></widget></item>
    </layout>
   </widget>
  </widget>
 </widget>
</ui>)";

ItemTemplate::Builder Builder() {
    // Toolkit classes are registered once per process, so "editex" can be created when a template
    // is loaded.
    if (!UiLoader::IsRegistered("editex")) UiLoader::RegisterToolkitClasses();
    return [](const QByteArray& layout, QWidget* parent) {
        // Static so it outlives every call of the returned builder; the loader gets no resources.
        static UiResources none;
        UiLoader loader(none);
        return loader.Load(layout, parent);
    };
}

struct RowsAdapter : ListAdapterBase {
    int count = 0;
    int built = 0;
    int GetCount() override { return count; }
    void GetView(int position, ItemPanel& item) override {
        // Children are created only on a fresh panel, so built counts the panels actually built
        // and shows whether panels are reused.
        if (!item.HasChildren()) {
            item.CreateChildren();
            ++built;
        }
        item.SetUserValue(position);
        if (auto* edit = qobject_cast<QLineEdit*>(item.FindChild("row_edit", "edit")))
            edit->setText(QString::number(position));
    }
};

struct ColumnsAdapter : McListAdapterBase {
    int GetCount() override { return 2; }
    void GetView(int position, ItemPanel& item) override {
        item.CreateChildren();
        if (auto* a = qobject_cast<QLabel*>(item.FindChild("cell_a", "text")))
            a->setText(QString("a%1").arg(position));
    }
    QString GetColumnName(int column) const override { return QString("col%1").arg(column + 1); }
    // Toggles the clicked column between Up and Down (from None it goes Up) and clears the rest.
    // For example, {None,None}, then a click on 1 gives {None,Up}, another click gives
    // {None,Down}, and a click on 0 gives {Up,None}.
    bool OnSort(int column, SortMark* marks, int count) override {
        const SortMark next = marks[column] == SortMark::Up ? SortMark::Down : SortMark::Up;
        for (int i = 0; i < count; ++i) marks[i] = SortMark::None;
        marks[column] = next;
        return true;
    }
};

TEST(TemplateListView, BuildsOnlyNewRowsAndKeepsTheSelection) {
    QListView view;
    view.resize(200, 300);
    view.show();
    auto* list =
        new TemplateListView(&view, ItemTemplate::FromLayout(kLayout, "row_item", Builder()));
    auto adapter = std::make_shared<RowsAdapter>();
    adapter->count = 3;
    list->SetAdapter(adapter);
    // SetAdapter builds a panel for each of the three rows.
    EXPECT_EQ(adapter->built, 3);
    ASSERT_EQ(list->RowCount(), 3);
    EXPECT_EQ(qobject_cast<QLineEdit*>(list->Row(2)->FindChild("row_edit", "edit"))->text(), "2");
    // Each row's panel root is installed as the index widget of that row in the view.
    EXPECT_EQ(view.indexWidget(view.model()->index(1, 0)), list->Row(1)->root());

    list->SetSelectedRow(1);
    EXPECT_EQ(list->SelectedRow(), 1);
    list->SetSelectedRow(7);  // outside: ignored
    EXPECT_EQ(list->SelectedRow(), 1);

    adapter->count = 5;
    adapter->NotifyDataSetChanged();
    // Growing from 3 rows to 5 builds only the 2 new panels and keeps the selection.
    EXPECT_EQ(adapter->built, 5);
    EXPECT_EQ(list->SelectedRow(), 1);

    adapter->count = 1;
    adapter->NotifyDataSetChanged();
    EXPECT_EQ(list->RowCount(), 1);
    // Shrinking to 1 row clears a selection that pointed past the end.
    EXPECT_EQ(list->SelectedRow(), -1);  // the selected row went away
    list->SetSelectedRow(0);
    list->SetSelectedRow(-1);
    EXPECT_EQ(list->SelectedRow(), -1);
}

TEST(TemplateListView, AClickIntoAnEditInsideARowSelectsAndReportsTheRow) {
    QListView view;
    view.resize(200, 300);
    view.show();
    auto* list =
        new TemplateListView(&view, ItemTemplate::FromLayout(kLayout, "row_item", Builder()));
    auto adapter = std::make_shared<RowsAdapter>();
    adapter->count = 3;
    list->SetAdapter(adapter);
    int clicked = -1;
    QObject::connect(&view, &QAbstractItemView::clicked,
                     [&](const QModelIndex& i) { clicked = i.row(); });
    QWidget* edit = list->Row(2)->FindChild("row_edit", "edit");
    // The click lands on the edit, not on the view, yet it must select row 2, emit clicked for it,
    // and let UserValueOf read the row number from the child.
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(list->SelectedRow(), 2);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(ItemPanel::UserValueOf(edit), 2);
}

TEST(TemplateListView, ColumnsTakeTheirChildrenAndSortMarksNeverReorder) {
    QTreeView view;
    // The view's headers property, split at ';', gives the column titles, so header 1 reads
    // "Second" rather than GetColumnName's "col2".
    view.setProperty("headers", "First;Second");
    view.resize(300, 200);
    view.show();
    auto* list =
        new TemplateListView(&view, ItemTemplate::FromLayout(kLayout, "mc_item", Builder()));
    list->SetAdapter(std::make_shared<ColumnsAdapter>());
    ASSERT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Second");
    // The widget at row 1, column 1 must hold cell_b, the child of col2, which is the name
    // GetColumnName gives column 1.
    QWidget* b = view.indexWidget(view.model()->index(1, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(WidgetTree::IsClass(b->findChild<QWidget*>("cell_b"), "editex"));

    using M = McListAdapterBase::SortMark;
    // Emitting sectionClicked stands for a header click; marks go to {None,Up} and the header
    // shows ascending, then descending on the second click.
    emit view.header()->sectionClicked(1);
    EXPECT_EQ(list->sortMarks(), (std::vector<M>{M::None, M::Up}));
    EXPECT_EQ(view.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    emit view.header()->sectionClicked(1);
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    emit view.header()->sectionClicked(0);
    EXPECT_EQ(list->sortMarks(), (std::vector<M>{M::Up, M::None}));
    // Row 0 still shows a0, so sorting changed the marks but not the order of rows.
    EXPECT_EQ(qobject_cast<QLabel*>(list->Row(0)->FindChild("cell_a", "text"))->text(), "a0");
}

TEST(ItemTemplate, MissingWidgetGivesAnInvalidTemplate) {
    // Both an unknown widget name and text that is not XML give an invalid template.
    EXPECT_FALSE(ItemTemplate::FromLayout(kLayout, "nothing", Builder()).IsValid());
    EXPECT_FALSE(ItemTemplate::FromLayout("not xml", "row_item", Builder()).IsValid());
}

}  // namespace
