/*
 * Reads and writes keyboard setup files, which use the shared record XML with the setup root and
 * hold one keyboard. Loading reads the file within the XML byte limit and maps the parser's
 * outcome onto SetupLoad statuses. Saving serializes the single record and writes it atomically
 * once its folder exists.
 */
#include "record/SetupFile.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"
#include "record/RecordXml.h"

SetupLoad ParseSetupText(std::string text) {
    SetupLoad load;
    // With maxKeyboards of 1, a second keyboard element is counted in skipped rather than loaded.
    RecordParse parsed = ParseRecordXml(std::move(text), kSetupRoot, 1);
    load.skipped = parsed.skipped;
    load.version = parsed.version;
    switch (parsed.status) {
        case RecordParse::Status::Ok:
            load.status =
                parsed.keyboards.empty() ? SetupLoad::Status::Empty : SetupLoad::Status::Ok;
            if (!parsed.keyboards.empty()) load.keyboard = std::move(parsed.keyboards.front());
            break;
        case RecordParse::Status::OtherVersion:
            load.status = SetupLoad::Status::OtherVersion;
            break;
        case RecordParse::Status::NotXml:
        // Both malformed text and a file with the record root are reported as not a setup.
        case RecordParse::Status::WrongRoot: load.status = SetupLoad::Status::NotASetup; break;
    }
    return load;
}

SetupLoad LoadSetupFile(const std::string& path) {
    std::string text;
    SetupLoad load;
    switch (ReadFileBounded(path, RecordXmlLimits::kMaxBytes, text)) {
        case FileReadResult::Ok: return ParseSetupText(std::move(text));
        case FileReadResult::Missing: load.status = SetupLoad::Status::Missing; break;
        case FileReadResult::Failed: load.status = SetupLoad::Status::Unreadable; break;
        case FileReadResult::TooLarge: load.status = SetupLoad::Status::TooLarge; break;
    }
    return load;
}

std::string SerializeSetup(const KeyboardRecord& record) {
    return SerializeRecordXml({&record, 1}, kSetupRoot);
}

bool SaveSetupFile(const std::string& path, const KeyboardRecord& record, FileRole role) {
    // The write is not attempted when the folder cannot be made.
    return EnsureFolderFor(path) && WriteFileAtomically(path, SerializeSetup(record), role);
}
