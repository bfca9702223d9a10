/*
 * The accessible side of the keyboard picture: a grouping whose children are one interface per
 * key, found by the key's position in Keys(). That is the same index the picture passes to
 * setChild in its events. Each child is created on first request and registered with QAccessible,
 * so its id stays valid across queries; the destructor removes every registered child.
 */
#include "picture/CoordButtonImageAccessible.h"

#include "picture/CoordButtonImage.h"
#include "picture/CoordKeyAccessible.h"

CoordButtonImageAccessible::CoordButtonImageAccessible(CoordButtonImage* picture)
    : QAccessibleWidget(picture, QAccessible::Grouping) {}

CoordButtonImageAccessible::~CoordButtonImageAccessible() {
    for (QAccessible::Id id : children_)
        if (id) QAccessible::deleteAccessibleInterface(id);
}

CoordButtonImage* CoordButtonImageAccessible::Picture() const {
    return static_cast<CoordButtonImage*>(widget());
}

int CoordButtonImageAccessible::childCount() const {
    return static_cast<int>(Picture()->Keys().size());
}

QAccessibleInterface* CoordButtonImageAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // The id table only grows, to match Keys(); an id of 0 marks a child not created yet.
    if (children_.size() < Picture()->Keys().size()) children_.resize(Picture()->Keys().size(), 0);
    QAccessible::Id& id = children_[index];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new CoordKeyAccessible(Picture(), index));
    return QAccessible::accessibleInterface(id);
}

int CoordButtonImageAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Only children created here, found through their registered ids, get an index.
    if (!child || child->parent() != this) return -1;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i] && QAccessible::accessibleInterface(children_[i]) == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* CoordButtonImageAccessible::childAt(int x, int y) const {
    // Accessibility gives screen coordinates, which are mapped into the widget before the hit
    // test.
    const int index = Picture()->KeyIndexAt(Picture()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface* CoordButtonImageAccessible::focusChild() const {
    const int index = Picture()->FocusedKey();
    return Picture()->hasFocus() && index >= 0 ? child(index) : nullptr;
}
