/*
 * Applies key-list edits to the shown group. Each edit goes through Step, which hands the change
 * to the history as one labelled undo step when a history is set, and otherwise runs it directly.
 * The history is given the group's row, which GroupRow finds by scanning the library for the
 * group_ pointer (−1 when it is not there). Save always reports true, so the results reflect the
 * group edit rather than the write. The button helpers turn a selected row into the row to select
 * next.
 */
#include "macro/MacroEventEditor.h"

#include "base/NumberText.h"
#include "macro/MacroLibraryHistory.h"
#include "protocol/KeyAssignmentCodec.h"

bool MacroEventEditor::Save() {
    library_.Save();  // the library remembers whether it could be written
    return true;
}

int MacroEventEditor::GroupRow() const {
    for (int i = 0; i < library_.GroupCount(); ++i)
        if (library_.Group(i) == group_) return i;
    return -1;
}

bool MacroEventEditor::Step(const char* label, const std::function<bool()>& change,
                            const std::string& mergeKey) {
    return history_ ? history_->Edit(label, GroupRow(), change, mergeKey) : change();
}

bool MacroEventEditor::AddEvent(int code, int state, const std::string& keyName, int delay,
                                const std::string& recording) {
    if (!group_) return false;
    return Step(
        "Record", [&] { return group_->AddEvent(code, state, keyName, delay) && Save(); },
        recording);
}

bool MacroEventEditor::MoveUp(int index) { return Move(index, index - 1); }

bool MacroEventEditor::MoveDown(int index) { return Move(index, index + 1); }

bool MacroEventEditor::Move(int from, int to) {
    if (!group_) return false;
    bool moved = false;
    // Step receives Save's result, not the move's, so the move's own outcome is carried out in
    // moved.
    Step("Move", [&] {
        moved = group_->MoveEvent(from, to);
        return Save();
    });
    return moved;
}

bool MacroEventEditor::RemoveEvent(int index) {
    if (!group_) return false;
    return Step("Delete", [&] {
        group_->RemoveEvent(index);
        return Save();
    });
}

bool MacroEventEditor::Clear() {
    if (!group_) return false;
    return Step("Clear", [&] {
        group_->ClearEvents();
        return Save();
    });
}

int MacroEventEditor::UpButton(int selectedRow) {
    // Rows 0 and −1 cannot move up. For example, row 3 moves and row 2 is selected.
    return selectedRow > 0 && MoveUp(selectedRow) ? selectedRow - 1 : selectedRow;
}

int MacroEventEditor::DownButton(int selectedRow) {
    // Moving the last row "down" succeeds without changing anything; the list then ignores the
    // request to select the row past the end.
    if (selectedRow < EventCount() && MoveDown(selectedRow) && selectedRow + 1 < EventCount())
        return selectedRow + 1;
    return selectedRow;
}

bool MacroEventEditor::IsDelayText(const std::string& text) {
    if (text.empty()) return true;
    // The length check keeps value below 100000, so it cannot overflow. "31000" passes and "31001"
    // fails.
    if (text.size() > 5) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value <= kMaxStepDelayMs;
}

MacroEventEditor::DelayEdit MacroEventEditor::EditDelay(int index, const std::string& text) {
    MacroEvent* event = group_ ? group_->Event(index) : nullptr;
    if (!event) return DelayEdit::Ignored;
    if (event->delay == text) return DelayEdit::Unchanged;
    if (!IsDelayText(text)) return DelayEdit::Rejected;
    // The keystrokes in one cell are one step.
    Step(
        "Delay",
        [&] {
            event->delay = text;
            return Save();
        },
        "delay " + std::to_string(GroupRow()) + ":" + std::to_string(index));
    return DelayEdit::Stored;
}

const char* MacroEventEditor::StateText(const std::string& state) {
    switch (ParseDecimal32(state)) {
        case 0: return "key down";
        case 1: return "key up";
        default: return "replace";
    }
}
