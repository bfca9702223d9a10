#pragma once
#include <functional>

#include "protocol/IComboSelector.h"

// A selector of the window (profile, LED mode) as a worker command sees it: the selection is the
// command's snapshot; selecting with notification shows the item in the window's combo (without
// raising its event there) and runs the change handler right here, inside the command, so that
// its reports keep their place in the sequence.
class WorkerComboSelector : public IComboSelector {
public:
    // `selection` is the snapshot's field; `show` selects the item in the window (called on the
    // worker: it hands the work to the window's thread); `changed` is the combo's handler.
    WorkerComboSelector(int& selection, std::function<void(int)> show,
                        std::function<void()> changed)
        : selection_(selection), show_(std::move(show)), changed_(std::move(changed)) {}

    int CurrentSelection() const override { return selection_; }
    void SelectWithNotification(int item) override;

private:
    int& selection_;
    std::function<void(int)> show_;
    std::function<void()> changed_;
};
