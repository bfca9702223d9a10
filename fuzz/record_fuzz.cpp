// record.xml: whatever the bytes, reading gives records, and what they save reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/RecordFile.h"
#include "record/RecordXml.h"

// Checks a round trip: whatever the first parse keeps must serialize to text that parses back
// cleanly to the same records. Serializing again must give the same text byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const RecordParse parsed =
        ParseRecordXml(std::string(reinterpret_cast<const char*>(data), size), kRecordRoot,
                       RecordFile::kMaxKeyboards);
    const std::string text = SerializeRecordXml(parsed.keyboards, kRecordRoot);
    const RecordParse back = ParseRecordXml(text, kRecordRoot, RecordFile::kMaxKeyboards);
    if (back.status != RecordParse::Status::Ok || back.skipped != 0 ||
        back.keyboards != parsed.keyboards)
        __builtin_trap();
    if (SerializeRecordXml(back.keyboards, kRecordRoot) != text) __builtin_trap();
    return 0;
}
