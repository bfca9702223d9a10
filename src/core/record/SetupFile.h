#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/AtomicFile.h"
#include "record/KeyboardRecord.h"

// A keyboard setup file: the record of one keyboard — every profile's slots with their macros,
// the lighting and the active profile — that the user saves and later writes back onto a
// keyboard. The format is the record file's (RecordXml.h) with the root "kbdsetup".
struct SetupLoad {
    enum class Status {
        Ok,
        Missing,
        Unreadable,  // not a regular file, no permission, read error
        TooLarge,
        NotASetup,     // not well-formed, or not a keyboard setup
        OtherVersion,  // a setup file of a version this program does not read
        Empty,         // a setup file without a keyboard in it
    };
    Status status = Status::Missing;
    std::optional<KeyboardRecord> keyboard;
    size_t skipped = 0;  // invalid entries left out
    std::string version;
};

SetupLoad LoadSetupFile(const std::string& path);
SetupLoad ParseSetupText(std::string text);
// Atomically; false (an old file untouched) when it could not. role: FileRole::Own for the copy
// kept before a reset, FileRole::NamedByUser for a file the user chose.
bool SaveSetupFile(const std::string& path, const KeyboardRecord& record, FileRole role);
std::string SerializeSetup(const KeyboardRecord& record);
