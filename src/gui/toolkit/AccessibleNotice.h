#pragma once
#include <QAccessibleWidget>

// A passing notice of the window (a label) as a notification named by its text: screen readers
// speak a notification when it is shown and leave the focus where it is.
class AccessibleNotice : public QAccessibleWidget {
public:
    explicit AccessibleNotice(QWidget* label);

    QString text(QAccessible::Text t) const override;
};
