#pragma once
#include <functional>
#include <string>

#include "macro/MacroLibrary.h"

class MacroLibraryHistory;

// What the key-and-delay list (key_info), its buttons and the recorder do to the events of the
// shown group, without any widget. Every operation is inert (returns false, saves nothing) while
// no group is shown; otherwise it changes the group, saves the library at once and returns true,
// and the list adapter then refreshes its rows.
class MacroEventEditor {
public:
    enum class DelayEdit {
        Ignored,    // no group shown, or no event at that row
        Unchanged,  // the text equals the stored delay
        Stored,     // the text became the delay and was saved
        Rejected,   // not a delay the keyboard can hold: put the stored delay back
    };

    explicit MacroEventEditor(MacroLibrary& library) : library_(library) {}

    // Where each change is kept as an undo step (none: changes are not undoable).
    void SetHistory(MacroLibraryHistory* history) { history_ = history; }

    // The group whose events are shown (nullptr for none). It points into the library: show it
    // again, or none, after any change to the set of groups.
    void ShowGroup(MacroGroup* group) { group_ = group; }
    MacroGroup* currentGroup() const { return group_; }
    int EventCount() const { return group_ ? group_->EventCount() : 0; }

    // AddEvent on the shown group; a code of 0 does nothing at all (false, no save). Events added
    // with the same recording key are one undo step.
    bool AddEvent(int code, int state, const std::string& keyName, int delay,
                  const std::string& recording = {});
    // MoveEvent (index, index − 1) / (index, index + 1). The library is saved even when the move
    // is refused; the return value is whether the move was made.
    bool MoveUp(int index);
    bool MoveDown(int index);
    // Drag and drop: MoveEvent (from, to), saved like the buttons' moves.
    bool Move(int from, int to);
    // RemoveEvent (−1 = last) / ClearEvents, then save.
    bool RemoveEvent(int index);
    bool Clear();

    // The item_up / item_down buttons with the list's selected row (−1 none): the row to select
    // afterwards without notification (the same row when nothing moved).
    int UpButton(int selectedRow);
    int DownButton(int selectedRow);

    // A change of the delay edit in the row of event index. Stored as typed when it is a whole
    // number of milliseconds the keyboard can hold (0 to 31000), or empty while being retyped;
    // anything else is rejected. Delays already stored (a hand-edited file) stay until changed.
    DelayEdit EditDelay(int index, const std::string& text);
    static bool IsDelayText(const std::string& text);

    // The key_state column: "key down" for a state whose decimal value is 0 (also a non-number),
    // "key up" for 1, "replace" for anything else.
    static const char* StateText(const std::string& state);

private:
    bool Save();
    bool Step(const char* label, const std::function<bool()>& change,
              const std::string& mergeKey = {});
    int GroupRow() const;

    MacroLibrary& library_;
    MacroLibraryHistory* history_ = nullptr;
    MacroGroup* group_ = nullptr;
};
