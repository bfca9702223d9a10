#include "worker/WorkerComboSelector.h"

void WorkerComboSelector::SelectWithNotification(int item) {
    if (item == selection_) return;  // the combo raises no change event then
    selection_ = item;
    if (show_) show_(item);
    if (changed_) changed_();
}
