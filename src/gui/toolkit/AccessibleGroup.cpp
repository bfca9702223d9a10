/*
 * Gives sections and tab pages a grouping role named after what the user sees. A page's name comes
 * from its tab's text; otherwise it comes from a title label found by TitleOf. Both apply only
 * while no accessible name has been set.
 */
#include "toolkit/AccessibleGroup.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// A "groupLabel" property decides alone: if no child has that name, there is no title. Without it,
// the first descendant label whose name ends in "_title" is used.
QLabel* TitleOf(QWidget* group) {
    const QString named = group->property("groupLabel").toString();
    if (!named.isEmpty()) return group->findChild<QLabel*>(named);
    for (QLabel* label : group->findChildren<QLabel*>())
        if (label->objectName().endsWith(QLatin1String("_title"))) return label;
    return nullptr;
}

}  // namespace

// A tab's page sits in the QStackedWidget that the QTabWidget holds, so both parents are checked.
QTabWidget* AccessibleGroup::TabsOf(const QWidget* widget) {
    QWidget* stack = widget ? widget->parentWidget() : nullptr;
    if (!qobject_cast<QStackedWidget*>(stack)) return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

AccessibleGroup::AccessibleGroup(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Grouping) {}

QString AccessibleGroup::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        // Orca says a page's name as the focus enters it, so Ctrl+Tab tells where it went.
        if (const QTabWidget* tabs = TabsOf(widget()))
            return tabs->tabText(tabs->indexOf(widget())).remove(QLatin1Char('&'));
        if (const QLabel* title = TitleOf(widget())) return title->text();
    }
    return QAccessibleWidget::text(t);
}
