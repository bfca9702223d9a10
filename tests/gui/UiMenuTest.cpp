/*
 * Tests UiMenu::Load building a QMenu from a menu resource. Named items raise command events
 * through the hub's hook, and numbered items call the id callback. Loading fails for a missing
 * resource and for a resource that is not a menu. The test triggers each action that is not a
 * separator, descending into submenus.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <functional>
#include <vector>

#include "GuiTestSupport.h"
#include "toolkit/UiEventHub.h"
#include "toolkit/UiMenu.h"

TEST(UiMenu, NamedItemsRaiseCommandsAndNumberedItemsReportTheirId) {
    QWidget owner;
    UiEventHub hub;
    std::vector<QString> names;
    hub.SetHook([&](UiEvent& e) {
        names.push_back(e.senderName);
        return true;
    });
    std::vector<int> ids;
    QMenu* menu = UiMenu::Load(
        SourceResources(), "smenuex:menu_more", &owner, [&](int id) { ids.push_back(id); }, &hub);
    ASSERT_TRUE(menu);
    std::vector<QAction*> all;
    // std::function lets the lambda call itself for each submenu.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                all.push_back(a);
        }
    };
    collect(menu);
    for (QAction* a : all) a->trigger();
    // The names come in the order the actions appear, depth first.
    EXPECT_EQ(names, (std::vector<QString>{"zh_cn", "jp", "save_setup", "load_setup", "about"}));
    EXPECT_EQ(ids, (std::vector<int>{1, 6}));

    EXPECT_EQ(UiMenu::Load(SourceResources(), "smenuex:absent", &owner, {}, &hub), nullptr);
    EXPECT_EQ(UiMenu::Load(SourceResources(), "values:color", &owner, {}, &hub),
              nullptr);  // not a menu
}
