/*
 * Manages one list row's widgets. CreateChildren builds them once from the template and records
 * the top widget and all its descendants. The user value is copied onto each recorded widget as a
 * property, so UserValueOf can read it from any sender.
 */
#include "toolkit/ItemPanel.h"

#include <QVariant>

#include "toolkit/ItemTemplate.h"
#include "toolkit/WidgetTree.h"

namespace {
constexpr const char* kUserValueProperty = "kbd_row_value";
}

ItemPanel::ItemPanel(const ItemTemplate& itemTemplate, QWidget* parent)
    : template_(itemTemplate), parent_(parent) {}

ItemPanel::~ItemPanel() {
    // Widgets handed to cells of a view belong to the view now; the rest go with the row.
    delete root_.data();
}

void ItemPanel::CreateChildren() {
    // A second call keeps the existing widgets. A failed build leaves the row without widgets.
    if (root_) return;
    root_ = template_.Create(parent_);
    if (!root_) return;
    widgets_.clear();
    widgets_.append(root_.data());
    for (QWidget* w : root_->findChildren<QWidget*>()) widgets_.append(w);
    // Applies a value set before the widgets existed.
    SetUserValue(userValue_);
}

// The first widget with the name decides: if it is of the wrong class, the result is nullptr
// without searching further.
QWidget* ItemPanel::FindChild(const QString& name, const char* className) const {
    for (const QPointer<QWidget>& w : widgets_) {
        if (w && w->objectName() == name)
            return WidgetTree::IsClass(w, className) ? w.data() : nullptr;
    }
    return nullptr;
}

void ItemPanel::SetUserValue(int value) {
    userValue_ = value;
    for (const QPointer<QWidget>& w : widgets_)
        if (w) w->setProperty(kUserValueProperty, value);
}

int ItemPanel::UserValueOf(const QObject* widget, int none) {
    if (!widget) return none;
    const QVariant v = widget->property(kUserValueProperty);
    // A widget that never got the property gives `none`.
    return v.isValid() ? v.toInt() : none;
}
