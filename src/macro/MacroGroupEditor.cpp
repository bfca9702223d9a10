/*
 * Each edit runs as a lambda through Step, which hands it to the undo history when one is set and
 * otherwise just runs it. Each lambda changes the library and saves at once, and the edit's result
 * is what the lambda returns.
 */
#include "macro/MacroGroupEditor.h"

#include "macro/MacroLibraryHistory.h"

bool MacroGroupEditor::Step(const char* label, int row, const std::function<bool()>& change,
                            const std::string& mergeKey) {
    return m_history ? m_history->Edit(label, row, change, mergeKey) : change();
}

bool MacroGroupEditor::AddNamedGroup(const std::string& name) {
    return Step("New group", m_library.GroupCount(), [&] {
        if (!m_library.AddGroup(name)) return false;
        Save();
        return true;
    });
}

void MacroGroupEditor::AddDefaultGroup() {
    Step("New group", m_library.GroupCount(), [&] {
        m_library.AddDefaultGroup(m_newGroupPrefix);
        Save();
        return true;
    });
}

void MacroGroupEditor::RemoveGroup(int index) {
    // The history is given a real row, so −1 becomes the last index: with 3 groups, −1 gives row
    // 2.
    const int row = index == -1 ? m_library.GroupCount() - 1 : index;
    Step("Delete group", row, [&] {
        m_library.RemoveGroup(index);
        Save();
        return true;
    });
}

bool MacroGroupEditor::Rename(int index, const std::string& text) {
    MacroGroup* group = m_library.Group(index);
    if (!group || group->name == text || m_library.HasName(text, index)) return false;
    // The keystrokes of one name are one step.
    return Step("Rename group", index, [&] {
        group->name = text;
        Save();
        return true;
    }, "rename " + std::to_string(index));
}

int MacroGroupEditor::AddButton(int) {
    AddDefaultGroup();
    return m_library.GroupCount() - 1;
}

int MacroGroupEditor::DeleteButton(int selectedRow) {
    RemoveGroup(selectedRow);
    // The row to select after a delete: with 3 groups, deleting row 2 leaves 2 and selects row 1;
    // deleting row 0 of 1 stays at 0; with −1 the result is −1.
    if (selectedRow != 0 && selectedRow >= m_library.GroupCount()) return selectedRow - 1;
    return selectedRow;
}
