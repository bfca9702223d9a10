#include <gtest/gtest.h>

#include <QRadioButton>
#include <QVBoxLayout>

#include "GuiTestSupport.h"
#include "toolkit/CheckGroup.h"
#include "toolkit/WidgetTree.h"

TEST(CheckGroup, BuildsFromIdsAndChecksOnlyOneMemberEvenOfARadioRow) {
    QWidget root;
    root.setLayout(new QVBoxLayout);
    auto* first = AddChild<QRadioButton>(&root, "bar_color0");
    std::vector<QRadioButton*> row;
    for (const char* n : {"bar_color1", "bar_color2", "bar_color3"})
        row.push_back(AddChild<QRadioButton>(&root, n));
    WidgetTree::AssignIds(&root);
    row[1]->setChecked(true);

    CheckGroup g = BuildCheckGroup(&root, {65597, 12345, 65598, 65599});
    ASSERT_EQ(g.size(), 3);           // the unknown id is skipped
    EXPECT_EQ(g.CheckedIndex(), -1);  // members start unchecked
    g.CheckOnly(2);
    EXPECT_EQ(g.CheckedIndex(), 2);
    EXPECT_TRUE(row[2]->isChecked());
    g.CheckOnly(-1);  // auto-exclusive radio buttons can still be emptied
    EXPECT_EQ(g.CheckedIndex(), -1);
    g.CheckOnly(7);
    EXPECT_EQ(g.CheckedIndex(), -1);
    first->setChecked(true);  // the row's first button is no member
    EXPECT_EQ(g.CheckedIndex(), -1);
    g.CheckOnly(0);
    EXPECT_FALSE(first->isChecked());
}
