/*
 * Keeps undo steps as whole copies of the library's groups taken before each change. Undo and redo
 * swap a stored copy with the live groups, save the library, and move the step to the other stack.
 */
#include "macro/MacroLibraryHistory.h"

bool MacroLibraryHistory::Edit(const std::string& label, int row,
                               const std::function<bool()>& change, const std::string& mergeKey) {
    // A merged change takes no copy, so the newest step still holds the groups from before the
    // first change of its run.
    if (!mergeKey.empty() && mergeKey == mergeKey_ && !undo_.empty()) return change();
    std::vector<MacroGroup> before = library_.groups;
    const bool result = change();
    if (library_.groups == before) return result;
    if (undo_.size() == kMaxSteps) undo_.erase(undo_.begin());
    undo_.push_back(Step{label, row, std::move(before)});
    redo_.clear();
    mergeKey_ = mergeKey;
    return result;
}

MacroLibraryHistory::Result MacroLibraryHistory::Swap(std::vector<Step>& from,
                                                      std::vector<Step>& to) {
    mergeKey_.clear();
    if (from.empty()) return {};
    Step step = std::move(from.back());
    from.pop_back();
    // After the swap the step holds the groups just replaced, which is exactly what taking it back
    // again needs.
    step.groups.swap(library_.groups);
    Result result{true, step.label, step.row, library_.Save()};
    to.push_back(std::move(step));
    return result;
}

MacroLibraryHistory::Result MacroLibraryHistory::Undo() { return Swap(undo_, redo_); }

MacroLibraryHistory::Result MacroLibraryHistory::Redo() { return Swap(redo_, undo_); }
