#pragma once
#include <QAccessibleWidget>

class QTabWidget;

// A section card, a row of controls or a tab's page as a screen reader should meet it: a grouping
// named after its title (the label the layout names in the property "groupLabel", else a child
// label named "…_title"; a page: its tab's text), never a window.
class AccessibleGroup : public QAccessibleWidget {
public:
    explicit AccessibleGroup(QWidget* widget);

    // The tab widget whose page `widget` is; null for any other widget.
    static QTabWidget* TabsOf(const QWidget* widget);

    QString text(QAccessible::Text t) const override;
};
