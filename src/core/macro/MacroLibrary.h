#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "macro/MacroGroup.h"
#include "platform/AtomicFile.h"

// The user's macros: an ordered list of groups, read from and written to one macro file
// (macro.xml in the user's data folder, or an exported .mcr file; both have the same format).
//
// None of the editing operations saves by itself: whoever changes the library calls Save() right
// after, so the file mirrors the library after every user action. Pointers to groups returned by
// Group() are invalidated by AddGroup, AddDefaultGroup, RemoveGroup and LoadMacroFile.
//
// File format, written byte for byte (UTF-8, no byte-order mark, one tab per level, "\n" endings):
//   <?xml version="1.0" encoding="UTF-8"?>
//   <group>
//   	<items name="Group 0">
//   		<item code="4" name="A" state="0" delay="120" />
//   	</items>
//   	<items name="" />              (a group with an empty name and no events)
//   </group>
class MacroLibrary {
public:
    // Files above these limits are refused as unreadable, so that no file can exhaust memory.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxMarkup = 300'000;  // count of '<' in the file

    std::string path;  // the file Load() and Save() use
    std::vector<MacroGroup> groups;

    MacroLibrary() = default;
    explicit MacroLibrary(std::string filePath) : path(std::move(filePath)) {}

    // macro.xml in the user's data folder (beside the executable in portable mode).
    static std::string DefaultPath();

    // Replaces all groups with the content of the macro file at filePath. False, with the library
    // unchanged, when the file is missing, unreadable, above the limits or not well-formed XML.
    // Below the first top-level "group" element every child element with a "name" attribute is a
    // group (whatever its element name; children without "name" are skipped with their content),
    // and every child element of a group is an event whose absent attributes take their defaults.
    // A well-formed file without a "group" element empties the library and returns true.
    bool LoadMacroFile(const std::string& filePath);
    // The same from the text of a macro file in memory.
    bool LoadMacroText(std::string text);
    // Writes all groups to filePath atomically. False (old file untouched) when it could not be
    // written, when the library has grown beyond what a load accepts (the limits above), or when
    // filePath is this library's own file that failed to load and could not be kept aside first
    // (see KeptAsidePath). role: FileRole::Own for macro.xml (what Save() does), NamedByUser for
    // an export.
    bool SaveMacroFile(const std::string& filePath, FileRole role);
    bool Load() { return LoadMacroFile(path); }
    bool Save() { return lastSaveOk_ = SaveMacroFile(path, FileRole::Own); }
    // Whether the last Save() wrote the file (true before any), for telling the user.
    bool lastSaveOk() const { return lastSaveOk_; }

    // The file that Save() would write, as text.
    std::string Serialize() const;

    // Appends a group with no events; an empty name adds nothing. Returns whether it added one.
    // A name another group has gets a number, as UniqueName gives it.
    bool AddGroup(const std::string& name);
    // Appends "Group N", N being the number of groups before the addition (or the next number no
    // group has); the window gives the word in the user's language.
    void AddDefaultGroup(const std::string& prefix = "Group");
    // Appends each group of other, each under a name no group has yet (UniqueName). Returns the row
    // of the first one added.
    int AddGroupsOf(const MacroLibrary& other);

    // Group names are unique: a name one group has is that group's. Whether a group other than the
    // one at except has name.
    bool HasName(const std::string& name, int except = -1) const;
    // name if no group but the one at except has it, else "name (2)", "name (3)", … the first that
    // none has. An old library may hold duplicates; nothing here adds one.
    std::string UniqueName(const std::string& name, int except = -1) const;
    // Removes the group at index; −1 is the last one. Nothing happens for other indices outside
    // the list or when it is empty.
    void RemoveGroup(int index);

    int GroupCount() const { return static_cast<int>(groups.size()); }
    // The group at index, or nullptr outside 0..GroupCount()−1.
    MacroGroup* Group(int index);
    const MacroGroup* Group(int index) const;

    // When this library's own file existed but could not be read or parsed, the first save over it
    // first keeps it aside as "<file>.bad-<date>" so the user's macros can be recovered. This is
    // the name it was kept under (empty when nothing was kept), for telling the user.
    const std::string& KeptAsidePath() const { return keptAside_; }

private:
    size_t MarkupCount() const;

    std::string unreadable_;  // own file that failed to load and still awaits keeping aside
    std::string keptAside_;
    bool lastSaveOk_ = true;
};
