#include "toolkit/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QFrame>

#include "toolkit/AccessibleGroup.h"
#include "toolkit/AccessibleNotice.h"

namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QFrame")) {
        const QFrame::Shape shape = static_cast<QFrame*>(widget)->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine)
            return new QAccessibleWidget(widget, QAccessible::Separator);
        return new AccessibleGroup(widget);
    }
    // A notice label (property role=notice) is a notification: screen readers say one when it
    // is shown, without moving the focus; Qt 6.4 has no other way to announce.
    if (className == QLatin1String("QLabel") &&
        widget->property("role").toString() == QLatin1String("notice"))
        return new AccessibleNotice(widget);
    if (className == QLatin1String("QWidget")) {
        if (widget->isWindow() && !qobject_cast<QDialog*>(widget))
            return new QAccessibleWidget(widget, QAccessible::Window);
        if (widget->property("groupLabel").isValid() || AccessibleGroup::TabsOf(widget))
            return new AccessibleGroup(widget);
    }
    return nullptr;
}

}  // namespace

void AccessibleRoles::Install() {
    static const bool installed = (QAccessible::installFactory(Factory), true);
    (void)installed;
}
