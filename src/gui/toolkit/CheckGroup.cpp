/*
 * Builds and drives an ordered set of buttons as a single choice. Build looks up each id in the
 * widget tree and starts every found member unchecked. Uncheck works around Qt's exclusivity.
 */
#include "toolkit/CheckGroup.h"

#include <QButtonGroup>

#include "toolkit/WidgetTree.h"

CheckGroup CheckGroup::Build(const QWidget* root, const std::vector<int>& ids) {
    CheckGroup group;
    for (int id : ids) {
        auto* button = qobject_cast<QAbstractButton*>(WidgetTree::FindById(root, id, "window"));
        if (!button) continue;
        // Unchecking here makes the value -1 until a member is checked.
        Uncheck(button);
        group.members_.emplace_back(button);
    }
    return group;
}

int CheckGroup::CheckedIndex() const {
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i] && members_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void CheckGroup::CheckOnly(int n) {
    for (size_t i = 0; i < members_.size(); ++i) {
        QAbstractButton* b = members_[i];
        if (!b) continue;
        // Any n outside the range, such as -1, matches no index, so every member is unchecked.
        if (static_cast<int>(i) == n)
            b->setChecked(true);
        else
            Uncheck(b);
    }
}

void CheckGroup::Uncheck(QAbstractButton* button) {
    if (!button || !button->isChecked()) return;
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is switched
    // off around setChecked and restored afterwards.
    if (groupExclusive) group->setExclusive(false);
    if (autoExclusive) button->setAutoExclusive(false);
    button->setChecked(false);
    if (autoExclusive) button->setAutoExclusive(true);
    if (groupExclusive) group->setExclusive(true);
}
