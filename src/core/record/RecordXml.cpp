/*
 * Converts keyboard records to and from the XML text of record and setup files. Parsing checks the
 * size and markup count, parses with pugixml, and accepts only the given root and the current
 * format version. It then walks the fixed levels keyboard, profile or lighting, and slot in flat
 * loops. Each invalid or repeated element is left out and counted in skipped rather than failing
 * the file. Serializing writes the same attributes the reader expects, counting profiles and slots
 * from 1.
 */
#include "record/RecordXml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "base/XmlText.h"
#include "protocol/KeyAssignment.h"

namespace {

// The whole text must be a decimal number within [min, max].
bool ReadNumber(const pugi::xml_attribute& a, int64_t min, int64_t max, int64_t& out) {
    const char* text = a.value();
    const char* end = text + std::strlen(text);
    int64_t value = 0;
    const auto [p, ec] = std::from_chars(text, end, value);
    // text == end rejects an empty or missing attribute, and p != end rejects trailing text, so
    // "12x" or " 12" fail; "300" for a 1-255 field fails the range check.
    if (ec != std::errc() || p != end || text == end || value < min || value > max) return false;
    out = value;
    return true;
}

template <typename T>
bool ReadNumber(const pugi::xml_node& n, const char* name, int64_t min, int64_t max, T& out) {
    int64_t v = 0;
    if (!ReadNumber(n.attribute(name), min, max, v)) return false;
    // The cast keeps the value only when the range the caller passed fits T.
    out = static_cast<T>(v);
    return true;
}

std::string AttributeOr(const pugi::xml_node& node, const char* name, const char* fallback) {
    const pugi::xml_attribute a = node.attribute(name);
    // A missing attribute yields the fallback, while a present but empty one yields "".
    return a ? a.value() : fallback;
}

bool ReadHexBytes(const char* text, std::span<uint8_t> out) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    // Each byte must be exactly two hex digits after optional spaces: "01 01 03 03 00" fills five
    // bytes, while "1" or "001" fails the length check.
    for (size_t i = 0; i < out.size(); ++i) {
        while (p != end && *p == ' ') ++p;
        unsigned value = 0;
        const auto [q, ec] = std::from_chars(p, end, value, 16);
        if (ec != std::errc() || q - p != 2) return false;
        out[i] = static_cast<uint8_t>(value);
        p = q;
    }
    // Anything after the last byte, even a trailing space or an extra byte, makes the text
    // invalid.
    return p == end;
}

// Bits outside a mode's fields are never set by the program; a record with such bits is not ours.
bool LightingFieldsOnly(int mode, const LightingRecord& r) {
    // Byte 4 must be zero and byte 3 may use only its two low bits; outside the user-area mode,
    // byte 0 may use three bits and bytes 1 and 2 two each.
    if (r[4] != 0 || (r[3] & ~3) != 0) return false;
    if (mode == kUserAreaMode) return true;
    return (r[0] & ~7) == 0 && (r[1] & ~3) == 0 && (r[2] & ~3) == 0;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        // Upper-case pairs separated by single spaces, e.g. {0x01, 0xAB} becomes "01 AB", the form
        // ReadHexBytes accepts.
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool ReadCodes(const char* text, std::vector<int32_t>& codes) {
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p != end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int value = 0;
        const auto [q, ec] = std::from_chars(p, end, value);
        // Each code must be 1-255, and no more than kMaxSteps / 2 are accepted; either breach
        // rejects the whole slot.
        if (ec != std::errc() || value < 1 || value > 255 ||
            codes.size() >= KeyAssignment::kMaxSteps / 2)
            return false;
        codes.push_back(value);
        p = q;
        // A code must be followed by a space or the end, so "224,6" fails; empty or all-space text
        // gives no codes and succeeds.
        if (p != end && *p != ' ') return false;
    }
    return true;
}

// One slot element; false when it is not valid.
bool ReadSlot(const pugi::xml_node& e, bool macroTable, RecordedSlot& slot) {
    if (!ReadNumber(e, "key", 1, 255, slot.owner)) return false;
    if (!SlotKindFromName(e.attribute("kind").value(), slot.kind)) return false;
    // A Macro or Chord in the remap table, or a Key or Media in the macro table, is invalid;
    // Unknown may sit in either.
    if (slot.kind != SlotKind::Unknown && slot.IsMacroTable() != macroTable) return false;
    if (slot.kind == SlotKind::Unknown) {
        slot.writing = std::string_view(e.attribute("writing").value()) == "yes";
        return true;
    }
    // Capping at UINT32_MAX - 1 leaves room for nextSeq = maxSeq + 1 without wrapping; Unknown
    // slots return above and keep seq 0.
    if (!ReadNumber(e, "seq", 1, UINT32_MAX - 1, slot.seq)) return false;
    // A single key has no name of its own: its target says everything.
    if (slot.kind != SlotKind::Key) slot.name = e.attribute("name").value();
    switch (slot.kind) {
        case SlotKind::Macro:
            if (!ReadNumber(e, "repeat", 1, 255, slot.repeat)) return false;
            for (pugi::xml_node i = e.child("item"); i; i = i.next_sibling("item")) {
                // More than kMaxSteps items rejects the whole slot rather than truncating it.
                if (slot.events.size() >= KeyAssignment::kMaxSteps) return false;
                // Missing item attributes default to "0", or to an empty name; the values stay
                // text and are not checked here.
                slot.events.push_back(
                    MacroEvent{AttributeOr(i, "code", "0"), AttributeOr(i, "name", ""),
                               AttributeOr(i, "state", "0"), AttributeOr(i, "delay", "0")});
            }
            return true;
        case SlotKind::Chord: return ReadCodes(e.attribute("codes").value(), slot.codes);
        case SlotKind::Key:
        case SlotKind::Media: return ReadNumber(e, "target", 0, 255, slot.target);
        case SlotKind::Unknown: break;
    }
    return true;
}

void ReadProfile(const pugi::xml_node& p, KeyboardRecord::Profile& profile, uint32_t& maxSeq,
                 size_t& skipped) {
    for (pugi::xml_node e = p.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view table = e.attribute("table").value();
        int number = 0;
        RecordedSlot slot;
        const bool macroTable = table == "macro";
        if (std::string_view(e.name()) != "slot" || (!macroTable && table != "remap") ||
            !ReadNumber(e, "number", 1, kSlotCount, number) || !ReadSlot(e, macroTable, slot)) {
            ++skipped;
            continue;
        }
        std::optional<RecordedSlot>& place =
            (macroTable ? profile.macros : profile.remaps)[static_cast<size_t>(number - 1)];
        // The first slot at a table and number wins; a later one at the same place counts as
        // skipped.
        if (place) {
            ++skipped;
            continue;
        }
        // Only accepted slots raise maxSeq, so a dropped duplicate cannot push nextSeq up.
        maxSeq = std::max(maxSeq, slot.seq);
        place = std::move(slot);
    }
}

void ReadKeyboard(const pugi::xml_node& k, KeyboardRecord& record, size_t& skipped) {
    // A bad vid or pid counts one skip, but the keyboard is still read, with that id field left
    // unwritten.
    if (!ReadNumber(k, "vid", 0, 0xFFFF, record.id.vid) ||
        !ReadNumber(k, "pid", 0, 0xFFFF, record.id.pid))
        ++skipped;
    record.id.serial = k.attribute("serial").value();
    if (k.attribute("profile") && !ReadNumber(k, "profile", 1, kProfileCount, record.activeProfile))
        ++skipped;
    // For example, profile="2" is read as 2 and stored as 1.
    if (record.activeProfile > 0) --record.activeProfile;  // the file counts from 1
    if (k.attribute("ledmode") && !ReadNumber(k, "ledmode", 0, kLedModeCount - 1, record.ledMode))
        ++skipped;
    uint32_t maxSeq = 0;
    std::array<bool, kProfileCount> seenProfile{};
    std::array<bool, kLedModeCount> seenMode{};
    for (pugi::xml_node e = k.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        int number = 0;
        // A second profile element with the same number fails this test, fails the lighting test
        // by name, and is counted as skipped.
        if (name == "profile" && ReadNumber(e, "number", 1, kProfileCount, number) &&
            !seenProfile[number - 1]) {
            seenProfile[number - 1] = true;
            ReadProfile(e, record.profiles[static_cast<size_t>(number - 1)], maxSeq, skipped);
            continue;
        }
        LightingRecord r;
        // A lighting element is kept only if its mode is new, its bytes fill the record exactly,
        // and only mode fields are set; otherwise it counts as skipped.
        if (name == "lighting" && ReadNumber(e, "mode", 0, kLedModeCount - 1, number) &&
            !seenMode[number] && ReadHexBytes(e.attribute("bytes").value(), r.bytes) &&
            LightingFieldsOnly(number, r)) {
            seenMode[number] = true;
            record.lighting[static_cast<size_t>(number)] = r;
            continue;
        }
        ++skipped;
    }
    // With no known slots, maxSeq stays 0 and numbering restarts at 1.
    record.nextSeq = maxSeq + 1;
}

void WriteSlot(pugi::xml_node profile, const char* table, int number, const RecordedSlot& slot) {
    pugi::xml_node e = profile.append_child("slot");
    e.append_attribute("table") = table;
    e.append_attribute("number") = number;
    e.append_attribute("key") = slot.owner;
    e.append_attribute("kind") = SlotKindName(slot.kind);
    if (slot.kind == SlotKind::Unknown) {
        // writing appears only when set; the reader treats its absence as false.
        if (slot.writing) e.append_attribute("writing") = "yes";
        return;
    }
    if (slot.kind != SlotKind::Key) e.append_attribute("name") = slot.name.c_str();
    switch (slot.kind) {
        case SlotKind::Macro: e.append_attribute("repeat") = slot.repeat; break;
        case SlotKind::Chord: {
            std::string codes;
            for (int32_t c : slot.codes) codes += (codes.empty() ? "" : " ") + std::to_string(c);
            e.append_attribute("codes") = codes.c_str();
            break;
        }
        case SlotKind::Key:
        case SlotKind::Media: e.append_attribute("target") = slot.target; break;
        case SlotKind::Unknown: break;
    }
    e.append_attribute("seq") = slot.seq;
    // Items are written for whatever events the slot holds, but ReadSlot reads them back only for
    // Macro.
    for (const MacroEvent& event : slot.events) {
        pugi::xml_node i = e.append_child("item");
        i.append_attribute("code") = event.code.c_str();
        i.append_attribute("name") = event.name.c_str();
        i.append_attribute("state") = event.state.c_str();
        i.append_attribute("delay") = event.delay.c_str();
    }
}

}  // namespace

RecordParse ParseRecordXml(std::string text, const char* root, size_t maxKeyboards) {
    RecordParse result;
    // Both limits are checked on the raw text before parsing; failing either leaves status NotXml.
    if (text.size() > RecordXmlLimits::kMaxBytes ||
        static_cast<size_t>(std::count(text.begin(), text.end(), '<')) >
            RecordXmlLimits::kMaxMarkup)
        return result;
    // Only the fixed levels below are walked, one loop each, and the document is freed whole: deep
    // nesting costs nothing but its bytes.
    pugi::xml_document doc;
    // In-place parsing uses text's own buffer, which this function owns by value and which
    // outlives doc.
    if (!doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_default,
                                 pugi::encoding_utf8))
        return result;
    const pugi::xml_node top = doc.document_element();
    if (std::string_view(top.name()) != root) {
        result.status = RecordParse::Status::WrongRoot;
        return result;
    }
    result.version = top.attribute("version").value();
    // The version is compared as text, so "01" or " 1" is OtherVersion.
    if (result.version != std::to_string(kRecordFormatVersion)) {
        result.status = RecordParse::Status::OtherVersion;
        return result;
    }
    result.status = RecordParse::Status::Ok;
    for (pugi::xml_node k = top.first_child(); k; k = k.next_sibling()) {
        if (k.type() != pugi::node_element) continue;
        // Keyboards past maxKeyboards are skipped unread, so their own bad entries are not
        // counted.
        if (std::string_view(k.name()) != "keyboard" || result.keyboards.size() >= maxKeyboards) {
            ++result.skipped;
            continue;
        }
        KeyboardRecord record;
        ReadKeyboard(k, record, result.skipped);
        // One record per keyboard: a second one of the same keyboard is left out.
        if (std::any_of(result.keyboards.begin(), result.keyboards.end(),
                        [&](const KeyboardRecord& r) { return r.id == record.id; })) {
            // The duplicate was already read, so its inner skips are counted as well as this one;
            // the earlier keyboard is kept.
            ++result.skipped;
            continue;
        }
        result.keyboards.push_back(std::move(record));
    }
    return result;
}

std::string SerializeRecordXml(std::span<const KeyboardRecord> keyboards, const char* root) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node top = doc.append_child(root);
    top.append_attribute("version") = kRecordFormatVersion;
    for (const KeyboardRecord& record : keyboards) {
        pugi::xml_node k = top.append_child("keyboard");
        k.append_attribute("vid") = record.id.vid;
        k.append_attribute("pid") = record.id.pid;
        k.append_attribute("serial") = record.id.serial.c_str();
        // Out-of-range values leave the attribute out, which the reader treats as absent.
        if (record.activeProfile >= 0 && record.activeProfile < kProfileCount)
            k.append_attribute("profile") = record.activeProfile + 1;
        if (record.ledMode >= 0 && record.ledMode < kLedModeCount)
            k.append_attribute("ledmode") = record.ledMode;
        for (int mode = 0; mode < kLedModeCount; ++mode) {
            pugi::xml_node l = k.append_child("lighting");
            l.append_attribute("mode") = mode;
            l.append_attribute("bytes") =
                HexBytes(record.lighting[static_cast<size_t>(mode)].bytes).c_str();
        }
        for (int p = 0; p < kProfileCount; ++p) {
            const KeyboardRecord::Profile& profile = record.profiles[static_cast<size_t>(p)];
            // Profiles whose Empty() is true are omitted from the file.
            if (profile.Empty()) continue;
            pugi::xml_node pe = k.append_child("profile");
            pe.append_attribute("number") = p + 1;
            for (int i = 0; i < kSlotCount; ++i)
                if (profile.macros[i]) WriteSlot(pe, "macro", i + 1, *profile.macros[i]);
            for (int i = 0; i < kSlotCount; ++i)
                if (profile.remaps[i]) WriteSlot(pe, "remap", i + 1, *profile.remaps[i]);
        }
    }
    return XmlText(doc);
}
