#pragma once
#include <functional>

#include "protocol/IComboSelector.h"

// A selector of kbdctl (profile, LED mode): a number and the handler the window's combo box would
// run when a selection with notification changes it.
class ConsoleComboSelector : public IComboSelector {
public:
    explicit ConsoleComboSelector(int selection = 0) : selection_(selection) {}
    int CurrentSelection() const override { return selection_; }
    void SelectWithNotification(int item) override {
        if (item == selection_) return;
        selection_ = item;
        if (onChange) onChange();
    }
    void Select(int item) { selection_ = item; }
    std::function<void()> onChange;

private:
    int selection_;
};
