#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "record/KeyboardRecord.h"

// The keyboard record on disk: one XML file (RecordXml.h) holding the record of every keyboard
// kbdconf has written to. Saved atomically after every change; loaded with a size bound.
class RecordFile {
public:
    static constexpr size_t kMaxKeyboards = 32;

    struct LoadReport {
        bool missing = false;  // no file yet: an empty record, nothing wrong
        // The file could not be read whole (not a record, another version, broken, too large, or
        // some entries invalid): what was valid is loaded, and what stood at path (a file, or a
        // link, pipe or folder, moved as it is) was given a second name in its folder so that the
        // next save loses nothing. keptAs names it; "" when that failed, keepError then says why.
        bool keptAside = false;
        std::string keptAs;
        int keepError = 0;
        size_t skipped = 0;
    };

    std::string path;
    std::vector<KeyboardRecord> keyboards;

    explicit RecordFile(std::string filePath) : path(std::move(filePath)) {}

    // Replaces keyboards with the file's content (empty when it is missing or unreadable).
    LoadReport Load();
    // Writes every keyboard to path atomically; false (the old file untouched) when it could not.
    bool Save() const;

    // The record of this keyboard, added (empty) when there is none. Beyond kMaxKeyboards the
    // record used longest ago is dropped.
    KeyboardRecord& For(const KeyboardId& id);
    const KeyboardRecord* Find(const KeyboardId& id) const;

    // Where the program keeps its record: record.xml in the user's state folder (beside the
    // executable in portable mode).
    static std::string DefaultPath();
};
