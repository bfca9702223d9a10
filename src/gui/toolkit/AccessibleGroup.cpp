#include "toolkit/AccessibleGroup.h"

#include <QLabel>

namespace {

QLabel* TitleOf(QWidget* group) {
    const QString named = group->property("groupLabel").toString();
    if (!named.isEmpty()) return group->findChild<QLabel*>(named);
    for (QLabel* label : group->findChildren<QLabel*>())
        if (label->objectName().endsWith(QLatin1String("_title"))) return label;
    return nullptr;
}

}  // namespace

AccessibleGroup::AccessibleGroup(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Grouping) {}

QString AccessibleGroup::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        if (const QLabel* title = TitleOf(widget())) return title->text();
    }
    return QAccessibleWidget::text(t);
}
