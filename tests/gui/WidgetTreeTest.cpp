/*
 * Checks that WidgetTree takes a widget's id from an explicit "id" property or from a table of
 * object names. It checks that lookups by name or id also match a class name, and that an id ends
 * with its widget.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "toolkit/WidgetTree.h"

TEST(WidgetTree, IdsComeFromTheExplicitPropertyOrTheNamedIdTable) {
    QWidget root;
    // Two levels below the root, so AssignIds and the finders must search the whole subtree, not
    // only direct children.
    auto* deep = new QWidget(new QWidget(&root));
    auto* combo = AddChild<QComboBox>(deep, "cmb_profile");
    auto* tray = AddChild<QWidget>(deep, "");
    tray->setProperty("id", 110);
    auto* nameless = AddChild<QPushButton>(deep, "not_in_table");
    WidgetTree::AssignIds(&root);
    EXPECT_EQ(WidgetTree::Id(combo), 65542);
    EXPECT_EQ(WidgetTree::Id(tray), 110);
    // Its name is not in the table and it has no property, so it gets no id and Id gives 0.
    EXPECT_EQ(WidgetTree::Id(nameless), 0);

    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "combobox"), combo);
    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "window"), combo);  // a base class
    EXPECT_EQ(WidgetTree::FindByName(&root, "cmb_profile", "sliderbar"), nullptr);
    EXPECT_EQ(WidgetTree::FindById(&root, 110, "window"), tray);
    EXPECT_EQ(WidgetTree::FindById(&root, 65542, "QComboBox"), combo);  // Qt's spelling works too
    EXPECT_EQ(WidgetTree::FindByName(&root, "absent"), nullptr);
}

TEST(WidgetTree, AnIdEndsWithItsWidget) {
    QWidget root;
    auto* gone = new QWidget(&root);
    WidgetTree::SetId(gone, 110);
    WidgetTree::SetId(gone, 111);  // a second id replaces the first
    EXPECT_EQ(WidgetTree::FindById(&root, 111), gone);
    // The address is kept only to ask about it after the delete.
    const QObject* address = gone;
    delete gone;
    // Whatever is made at the same address later starts without an id.
    EXPECT_EQ(WidgetTree::Id(address), 0);
    EXPECT_EQ(WidgetTree::FindById(&root, 111), nullptr);
}
