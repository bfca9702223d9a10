/*
 * Loads, saves and looks up the per-keyboard records kept in one XML file. Load always starts from
 * an empty list, and moves an unreadable or partly invalid file aside so a later save cannot
 * overwrite it. For keeps the list ordered by last use, so the cap drops the record used longest
 * ago.
 */
#include "record/RecordFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"
#include "record/RecordXml.h"

std::string RecordFile::DefaultPath() { return UserStateFolder() + "/record.xml"; }

RecordFile::LoadReport RecordFile::Load() {
    LoadReport report;
    keyboards.clear();
    std::string text;
    const FileReadResult read = ReadFileBounded(path, RecordXmlLimits::kMaxBytes, text);
    // An empty file holds nothing to keep (a save cut short before the atomic writer existed).
    if (read == FileReadResult::Missing || (read == FileReadResult::Ok && text.empty())) {
        report.missing = true;
        return report;
    }
    RecordParse parsed;
    // A read that failed for any other reason leaves parsed as it was built, and the file is kept
    // aside.
    if (read == FileReadResult::Ok)
        parsed = ParseRecordXml(std::move(text), kRecordRoot, kMaxKeyboards);
    keyboards = std::move(parsed.keyboards);
    report.skipped = parsed.skipped;
    if (read != FileReadResult::Ok || parsed.status != RecordParse::Status::Ok ||
        parsed.skipped > 0) {
        report.keptAside = true;
        // On failure, errno is captured right away, before later calls can change it.
        if (!KeepFileAside(path, &report.keptAs)) {
            report.keepError = errno;
            report.keptAs.clear();
        } else if (report.keptAs.empty()) {
            report.keepError = ENOENT;  // gone since it was read
        }
    }
    return report;
}

bool RecordFile::Save() const {
    return EnsureFolderFor(path) &&
           WriteFileAtomically(path, SerializeRecordXml(keyboards, kRecordRoot), FileRole::Own);
}

KeyboardRecord& RecordFile::For(const KeyboardId& id) {
    const auto it = std::find_if(keyboards.begin(), keyboards.end(),
                                 [&](const KeyboardRecord& r) { return r.id == id; });
    if (it != keyboards.end()) {
        // The most recently used record goes last, so the oldest is the one dropped.
        std::rotate(it, it + 1, keyboards.end());
        return keyboards.back();
    }
    if (keyboards.size() >= kMaxKeyboards) keyboards.erase(keyboards.begin());
    KeyboardRecord& record = keyboards.emplace_back();
    record.id = id;
    return record;
}

// Unlike For, Find leaves the order alone.
const KeyboardRecord* RecordFile::Find(const KeyboardId& id) const {
    const auto it = std::find_if(keyboards.begin(), keyboards.end(),
                                 [&](const KeyboardRecord& r) { return r.id == id; });
    return it == keyboards.end() ? nullptr : &*it;
}
