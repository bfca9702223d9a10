#pragma once
#include <QAccessibleWidget>

// A section card or a row of controls as a screen reader should meet it: a grouping named after
// its title (the label the layout names in the property "groupLabel", else a child label named
// "…_title"), never a window.
class AccessibleGroup : public QAccessibleWidget {
public:
    explicit AccessibleGroup(QWidget* widget);

    QString text(QAccessible::Text t) const override;
};
