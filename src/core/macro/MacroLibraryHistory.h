#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "macro/MacroLibrary.h"

// The undo and redo steps of the macro editor. Each step keeps the groups of the library as they
// were before it (a macro library is small: whole copies are simpler and safer than inverse
// operations). Undo and redo are edits like any other: they save the library at once.
class MacroLibraryHistory {
public:
    static constexpr size_t kMaxSteps = 200;

    struct Result {
        bool done = false;  // false when there was nothing to undo or redo
        std::string label;  // the step's label
        int row = -1;       // the group row the step concerns, to show it again
        bool saved = true;  // whether the library could be written afterwards
    };

    explicit MacroLibraryHistory(MacroLibrary& library) : library_(library) {}

    // Runs change (which edits and saves the library and returns whether it did anything) as one
    // step labelled label, about the group at row. A change that leaves the groups as they were
    // is no step. A step with the same non-empty mergeKey as the newest step, with nothing in
    // between, joins it: the keystrokes of one rename or one delay, the events of one recording.
    // Returns what change returned.
    bool Edit(const std::string& label, int row, const std::function<bool()>& change,
              const std::string& mergeKey = {});

    Result Undo();
    Result Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The label of the step Undo or Redo would take back or repeat (empty when none).
    std::string UndoLabel() const { return undo_.empty() ? std::string() : undo_.back().label; }
    std::string RedoLabel() const { return redo_.empty() ? std::string() : redo_.back().label; }

private:
    struct Step {
        std::string label;
        int row = -1;
        std::vector<MacroGroup> groups;  // the library on the other side of the step
    };
    Result Swap(std::vector<Step>& from, std::vector<Step>& to);

    MacroLibrary& library_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    std::string mergeKey_;  // of the newest undo step while it may still grow
};
