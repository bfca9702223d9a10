#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "record/KeyboardRecord.h"

// The XML form shared by the record file (root "kbdrecord", any number of keyboards) and the
// keyboard setup file (root "kbdsetup", one keyboard). Numbers in the file count from 1 as the
// keyboard does (profile 1-3, slot 1-12, LED mode 0-9 as in the mode list); see the README for the
// format.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <kbdrecord version="1">
//   	<keyboard vid="1241" pid="1031" serial="" profile="2" ledmode="4">
//   		<lighting mode="0" bytes="01 01 03 03 00" />            (ten, one per mode)
//   		<profile number="1">
//   			<slot table="macro" number="3" key="26" kind="macro" name="Reload" repeat="1" seq="7">
//   				<item code="4" name="A" state="0" delay="100" />
//   			</slot>
//   			<slot table="macro" number="4" key="8" kind="chord" name="Copy" codes="224 6" seq="8" />
//   			<slot table="remap" number="1" key="57" kind="key" target="224" seq="9" />
//   			<slot table="remap" number="2" key="58" kind="media" name="Volume up" target="233" seq="10" />
//   			<slot table="remap" number="3" key="62" kind="unknown" />
//   		</profile>
//   	</keyboard>
//   </kbdrecord>
inline constexpr int kRecordFormatVersion = 1;
inline constexpr const char* kRecordRoot = "kbdrecord";
inline constexpr const char* kSetupRoot = "kbdsetup";

struct RecordXmlLimits {
    static constexpr size_t kMaxBytes = 4u << 20;
    // Tags in the whole text: more cannot be a file we wrote (a full keyboard is about 3000).
    static constexpr size_t kMaxMarkup = 200000;
};

struct RecordParse {
    enum class Status {
        Ok,
        NotXml,        // not well-formed, or too large
        WrongRoot,     // well-formed, but not a record of this kind
        OtherVersion,  // a version this program does not read
    };
    Status status = Status::NotXml;
    std::vector<KeyboardRecord> keyboards;
    // Elements and values left out because they were invalid (codes, slots, profiles or modes out
    // of range, a kind in the wrong table, a second slot at one place, keyboards beyond the limit).
    size_t skipped = 0;
    std::string version;  // the version attribute as found
};

// Never recurses, whatever the nesting; reads at most maxKeyboards keyboards.
RecordParse ParseRecordXml(std::string text, const char* root, size_t maxKeyboards);
std::string SerializeRecordXml(std::span<const KeyboardRecord> keyboards, const char* root);
