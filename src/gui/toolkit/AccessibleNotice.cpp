/*
 * Exposes a label as a notification whose name is the label's text, unless an accessible name was
 * set.
 */
#include "toolkit/AccessibleNotice.h"

#include <QLabel>

AccessibleNotice::AccessibleNotice(QWidget* label)
    : QAccessibleWidget(label, QAccessible::Notification) {}

QString AccessibleNotice::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        if (const auto* label = qobject_cast<const QLabel*>(widget())) return label->text();
    return QAccessibleWidget::text(t);
}
