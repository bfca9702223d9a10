/*
 * Selects a combo item through the event hub, with notification enabled.
 */
#include "mainwnd/ComboSelector.h"

#include "toolkit/UiEventHub.h"

void ComboSelector::SelectWithNotification(int item) {
    UiEventHub::SelectComboItem(combo_, item, true);
}
