#pragma once
#include <functional>
#include <string>

#include "macro/MacroLibrary.h"

class MacroLibraryHistory;

// What the group list (macro_group) and its buttons do to the library, without any widget: each
// change is saved at once. The list adapter calls these and then refreshes its rows when the
// function says the library changed.
class MacroGroupEditor {
public:
    explicit MacroGroupEditor(MacroLibrary& library) : library_(library) {}

    // Where each change is kept as an undo step (none: changes are not undoable).
    void SetHistory(MacroLibraryHistory* history) { history_ = history; }

    // AddGroup and save. An empty name does nothing at all: false, no save, no refresh.
    bool AddNamedGroup(const std::string& name);
    // AddDefaultGroup ("Group N") and save.
    void AddDefaultGroup();
    // The word new groups are named with ("Group" unless set).
    void SetNewGroupPrefix(std::string prefix) { newGroupPrefix_ = std::move(prefix); }
    // RemoveGroup (−1 = last) and save, also when nothing was removed.
    void RemoveGroup(int index);
    // A keystroke in a row's name box: when the group exists and its name differs, take the text
    // and save. Returns whether it did. A name another group has is not taken (names are unique).
    // The list is not refreshed for a rename.
    bool Rename(int index, const std::string& text);

    // The groupAdd button: adds "Group N", saves, and returns the row to select afterwards (to
    // be selected without notification and passed to OnMacroGroupClicked): the new group, so that
    // the next recording goes into it.
    int AddButton(int selectedRow);
    // The groupDel button: removes the selected group (the last one with no selection), saves, and
    // returns the row to select afterwards in the same way.
    int DeleteButton(int selectedRow);

private:
    // The library remembers whether it could be written (MacroLibrary::lastSaveOk).
    void Save() { library_.Save(); }
    // Runs change as one undo step when there is a history.
    bool Step(const char* label, int row, const std::function<bool()>& change,
              const std::string& mergeKey = {});

    MacroLibrary& library_;
    MacroLibraryHistory* history_ = nullptr;
    std::string newGroupPrefix_ = "Group";
};
