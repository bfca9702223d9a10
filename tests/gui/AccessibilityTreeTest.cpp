// What a screen reader finds: every control the user can reach in the main window (in every LED
// mode) and in the assignment dialog (on every tab) has a name and takes the focus.
#include <QAccessible>
#include <QTabWidget>

#include "AssignmentFlowFixture.h"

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
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// "role name" of every shown interactive element that lacks a name or cannot take the focus.
void Walk(QAccessibleInterface* node, const QString& path, QStringList& faults) {
    if (!node || node->state().invisible) return;
    const QString name = node->text(QAccessible::Name);
    const QString here = path + '/' + (node->object() ? node->object()->objectName() : name);
    if (Interactive(node->role())) {
        const bool tab = node->role() == QAccessible::PageTab;  // the tab bar takes the focus for its tabs
        if (name.trimmed().isEmpty()) faults << here + " has no name";
        if (!tab && !node->state().focusable && !node->state().disabled) faults << here + " takes no focus";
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
        EXPECT_TRUE(faults.isEmpty()) << "LED mode " << mode << ":\n" << faults.join('\n').toStdString();
    }
    // Names in the user's language.
    const QStringList named = {"bar_brightness", "bar_speed", "btn_min", "bar_color1"};
    UiLanguage::Install(SourceResources(), "lang_cn");
    const QStringList chinese = {"亮度", "速度", "最小化", "红色"};
    for (int i = 0; i < named.size(); ++i) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Widget(named[i].toUtf8().constData()));
        EXPECT_EQ(iface->text(QAccessible::Name), chinese[i]) << named[i].toStdString();
    }
    UiLanguage::Install(SourceResources(), "lang_en");

    ClickKey(0x3A, [](MacroRecordDlg& dlg) {
        auto* tabs = dlg.findChild<QTabWidget*>("tab_macro_mode_selection");
        ClickIn(dlg, "groupAdd");  // a row with its name field
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            const QStringList faults = Faults(&dlg);
            EXPECT_TRUE(faults.isEmpty()) << "tab " << page << ":\n" << faults.join('\n').toStdString();
        }
        ClickIn(dlg, "btnCancel");
    });
}

}  // namespace
