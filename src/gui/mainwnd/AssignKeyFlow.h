#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "assign/SelectedKey.h"

class IFlowWindow;
class KeyboardRecordFlows;
class UiResources;

// A key of the picture released: the assignment dialog opens on what the key does now, and what
// it confirms (or clears) is written to the keyboard once the dialog is gone; groups edited in the
// dialog are written to the other keys holding them afterwards.
class AssignKeyFlow {
public:
    // `connected` says whether a keyboard is open, `idle` whether nothing is queued or running.
    AssignKeyFlow(IFlowWindow& window, KeyboardRecordFlows& record, const UiResources& resources,
                  std::function<bool()> connected, std::function<bool()> idle);

    void Run(int32_t keyId, const QString& name);
    // The keys the open dialog assigns; empty while none is open.
    const SelectedKeySet& selectedKeys() const { return selectedKeys_; }

private:
    IFlowWindow& window_;
    KeyboardRecordFlows& record_;
    const UiResources& resources_;
    std::function<bool()> connected_;
    std::function<bool()> idle_;
    SelectedKeySet selectedKeys_;
};
