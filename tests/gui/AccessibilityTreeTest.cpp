// What a screen reader finds: every control the user can reach in the main window (in every LED
// mode) and in the assignment dialog (on every tab) has a name and takes the focus.
#include <QAccessible>
#include <QTabWidget>

#include "AssignmentFlowFixture.h"
#include "toolkit/SpokenKeyName.h"

namespace {

bool Interactive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::PageTab:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
        case QAccessible::Link: return true;
        default: return false;
    }
}

// "role name" of every shown interactive element that lacks a name or cannot take the focus.
void Walk(QAccessibleInterface* node, const QString& path, QStringList& faults) {
    if (!node || node->state().invisible) return;
    const QString name = node->text(QAccessible::Name);
    const QString here = path + '/' + (node->object() ? node->object()->objectName() : name);
    if (Interactive(node->role())) {
        const bool tab =
            node->role() == QAccessible::PageTab;  // the tab bar takes the focus for its tabs
        if (name.trimmed().isEmpty()) faults << here + " has no name";
        if (!tab && !node->state().focusable && !node->state().disabled)
            faults << here + " takes no focus";
    }
    for (int i = 0; i < node->childCount(); ++i) Walk(node->child(i), here, faults);
}

QStringList Faults(QWidget* window) {
    QStringList faults;
    Walk(QAccessible::queryAccessibleInterface(window), {}, faults);
    faults.removeDuplicates();
    return faults;
}

TEST_F(AssignmentFlowTest, EveryControlHasANameAndTakesTheFocus) {
    Start();
    for (int mode = 0; mode < 10; ++mode) {
        Pick("cmb_led_mode", mode);
        const QStringList faults = Faults(window.get());
        EXPECT_TRUE(faults.isEmpty()) << "LED mode " << mode << ":\n"
                                      << faults.join('\n').toStdString();
    }
    // Cards and rows are groupings named after their titles, never windows inside the window.
    const struct {
        const char* widget;
        const char* name;
    } groups[] = {{"keyboard_card", "Keyboard"},
                  {"lighting_card", "Lighting"},
                  {"radio_direction_parent", "Direction"}};
    for (const auto& g : groups) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Widget(g.widget));
        EXPECT_EQ(iface->role(), QAccessible::Grouping) << g.widget;
        EXPECT_EQ(iface->text(QAccessible::Name), g.name) << g.widget;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Window);
    // Names in the user's language; a zone's swatches say their zone.
    const QStringList named = {"bar_brightness", "bar_speed", "btn_min", "bar_color1",
                               "udef_area1_color2"};
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(Widget("udef_area1_color2"))->text(QAccessible::Name),
        "Zone 1: Red");
    UiLanguage::Install(SourceResources(), "lang_cn");
    const QStringList chinese = {"亮度", "速度", "最小化", "红色", "分区 1：红色"};
    for (int i = 0; i < named.size(); ++i) {
        QAccessibleInterface* iface =
            QAccessible::queryAccessibleInterface(Widget(named[i].toUtf8().constData()));
        EXPECT_EQ(iface->text(QAccessible::Name), chinese[i]) << named[i].toStdString();
    }
    UiLanguage::Install(SourceResources(), "lang_en");

    ClickKey(0x3A, [](MacroRecordDlg& dlg) {
        auto* tabs = dlg.findChild<QTabWidget*>("tab_macro_mode_selection");
        ClickIn(dlg, "groupAdd");  // a row with its name field
        // The delay modes are one group, named as Direction is in the window.
        QAccessibleInterface* delays =
            QAccessible::queryAccessibleInterface(dlg.findChild<QWidget*>("macro_delay_parent"));
        ASSERT_NE(delays, nullptr);
        EXPECT_EQ(delays->role(), QAccessible::Grouping);
        EXPECT_EQ(delays->text(QAccessible::Name), "Delay");
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            // A page is a grouping named by its tab, so that Ctrl+Tab tells where it went.
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(tabs->widget(page));
            EXPECT_EQ(shown->role(), QAccessible::Grouping) << "tab " << page;
            EXPECT_EQ(shown->text(QAccessible::Name), tabs->tabText(page)) << "tab " << page;
            const QStringList faults = Faults(&dlg);
            EXPECT_TRUE(faults.isEmpty()) << "tab " << page << ":\n"
                                          << faults.join('\n').toStdString();
        }
        ClickIn(dlg, "btnCancel");
    });
}

}  // namespace

namespace {

// Keys are spoken by their printed legend in words, in the user's language.
TEST(SpokenKeyNameTest, SymbolsAndShortFormsBecomeWordsInBothLanguages) {
    const struct {
        const char* legend;
        const char* english;
        const char* chinese;
    } keys[] = {{"~", "Tilde", "波浪号"},
                {"\\", "Backslash", "反斜杠"},
                {"\xE2\x80\x98", "Apostrophe", "单引号"},
                {"App", "Menu", "菜单"},
                {"SpaceBar", "Space", "空格"},
                {"PAUSE", "Pause", "暂停"},
                {"Pad +", "Keypad plus", "小键盘加号"},
                {"Pad 7", "Keypad 7", "小键盘 7"},
                {"Backspace", "Backspace", "退格"},
                {"F1", "F1", "F1"},
                {"Q", "Q", "Q"}};
    for (const auto& k : keys)
        EXPECT_EQ(SpokenKeyName(k.legend), QString::fromUtf8(k.english)) << k.legend;
    UiLanguage::Install(SourceResources(), "lang_cn");
    for (const auto& k : keys)
        EXPECT_EQ(SpokenKeyName(k.legend), QString::fromUtf8(k.chinese)) << k.legend;
    UiLanguage::Install(SourceResources(), "lang_en");
}

}  // namespace
