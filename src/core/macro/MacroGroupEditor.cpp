/*
 * Turns group-list actions into library changes. Each one runs through Step, which records it as
 * one undo step labelled with the affected row when a history is set. That row is computed before
 * the change, for example GroupCount() for a new group, because the change shifts the count. The
 * button helpers return the row to select next.
 */
#include "macro/MacroGroupEditor.h"

#include "macro/MacroLibraryHistory.h"

bool MacroGroupEditor::Step(const char* label, int row, const std::function<bool()>& change,
                            const std::string& mergeKey) {
    return history_ ? history_->Edit(label, row, change, mergeKey) : change();
}

bool MacroGroupEditor::AddNamedGroup(const std::string& name) {
    return Step("New group", library_.GroupCount(), [&] {
        if (!library_.AddGroup(name)) return false;
        Save();
        return true;
    });
}

void MacroGroupEditor::AddDefaultGroup() {
    Step("New group", library_.GroupCount(), [&] {
        library_.AddDefaultGroup(newGroupPrefix_);
        Save();
        return true;
    });
}

void MacroGroupEditor::RemoveGroup(int index) {
    // −1 is resolved to the last row here, for the history, while RemoveGroup still receives −1.
    const int row = index == -1 ? library_.GroupCount() - 1 : index;
    Step("Delete group", row, [&] {
        library_.RemoveGroup(index);
        Save();
        return true;
    });
}

bool MacroGroupEditor::Rename(int index, const std::string& text) {
    MacroGroup* group = library_.Group(index);
    // HasName skips index itself, so only another group's name blocks the rename.
    if (!group || group->name == text || library_.HasName(text, index)) return false;
    // The keystrokes of one name are one step.
    return Step(
        "Rename group", index,
        [&] {
            group->name = text;
            Save();
            return true;
        },
        "rename " + std::to_string(index));
}

int MacroGroupEditor::AddButton(int) {
    AddDefaultGroup();
    return library_.GroupCount() - 1;
}

int MacroGroupEditor::DeleteButton(int selectedRow) {
    RemoveGroup(selectedRow);
    // With 4 groups, deleting row 3 leaves 3, so row 2 is selected. Row 0 and −1 are returned
    // unchanged.
    if (selectedRow != 0 && selectedRow >= library_.GroupCount()) return selectedRow - 1;
    return selectedRow;
}
