/*
 * Emulates the keyboard's feature-report handling. Set interprets a report the host sends, and Get
 * returns the next 7-byte part of the last key-slot answer. SaveState and LoadState turn the whole
 * memory into one hex text line and back. A macro image arrives over several reports, a start and
 * then continuations of 6 bytes each, and is stored only once complete. Profile and slot numbers
 * in reports are 1-based, and out-of-range ones are ignored.
 */
#include "emulator/KeyboardFirmware.h"

#include <algorithm>

#include "protocol/FeatureReport.h"

namespace {
constexpr size_t kPartSize = 7;
// The answer has 4 parts of 7 bytes, the first 28 bytes of answer_, and each Get serves one part.
constexpr size_t kAnswerParts = 4;
constexpr size_t kPayload = 6;
}  // namespace

KeyboardFirmware::KeyboardFirmware() { FactoryReset(); }

void KeyboardFirmware::FactoryReset() {
    activeProfile_ = 0;
    profiles_ = {};
    lighting_ = InitialLightingModes();
    assembled_ = 0;
    answerParts_ = 0;
}

// Only a wrong report id returns false; every other report counts in sets_, even one the switch
// ignores.
bool KeyboardFirmware::Set(const uint8_t (&r)[kReportSize]) {
    if (r[0] != FeatureCommand::kReportId) return false;
    ++sets_;
    const uint8_t* payload = r + 2;
    switch (r[1]) {
        case FeatureCommand::kReadKeySlots: {
            if (payload[0] != 0x01) break;
            const Profile& p = profiles_[activeProfile_];
            answer_.fill(0);
            for (int i = 0; i < kSlotCount; ++i) {
                // Macro owners start at byte 1 of the answer and remap owners at byte 14.
                answer_[1 + i] = p.macros[i].owner;
                answer_[14 + i] = p.remaps[i].owner;
            }
            answerParts_ = kAnswerParts;
            break;
        }
        case FeatureCommand::kSelectProfile:
            if (payload[0] >= 1 && payload[0] <= kProfileCount) activeProfile_ = payload[0] - 1;
            break;
        case FeatureCommand::kWriteRemapSlot: {
            const int profile = payload[0] - 1, slot = payload[1] - 1;
            if (profile < 0 || profile >= kProfileCount || slot < 0 || slot >= kSlotCount) break;
            RemapSlot& s = profiles_[profile].remaps[slot];
            s.owner = payload[2];
            // An owner of 0 frees the slot, so its target is cleared; payload[3] is not used.
            s.target = s.owner == 0 ? 0 : payload[4];
            break;
        }
        case FeatureCommand::kWriteMacroSlot:
            assembly_.Clear();
            std::copy_n(payload, kPayload, assembly_.bytes.begin());
            assembled_ = kPayload;
            break;
        case FeatureCommand::kContinuation:
            // A continuation with no macro start before it is dropped.
            if (assembled_ == 0) break;
            std::copy_n(payload, kPayload, assembly_.bytes.begin() + assembled_);
            assembled_ += kPayload;
            if (assembled_ == KeyAssignment::kSize) StoreImage();
            break;
        case FeatureCommand::kSetLighting:
            if (payload[0] >= kLedModeCount) break;
            std::copy_n(payload + 1, 5, lighting_[payload[0]].bytes.begin());
            break;
        case FeatureCommand::kFactoryReset:
            if (payload[0] == FeatureCommand::kFactoryResetMagic) FactoryReset();
            break;
        default:
            break;
    }
    return true;
}

void KeyboardFirmware::StoreImage() {
    // Cleared first, so a rejected image also ends the assembly and the next continuation is
    // dropped.
    assembled_ = 0;
    // The image carries its own 1-based profile and slot in bytes 0 and 1 and its owner in byte 2.
    const int profile = assembly_[0] - 1, slot = assembly_[1] - 1;
    if (profile < 0 || profile >= kProfileCount || slot < 0 || slot >= kSlotCount) return;
    MacroSlot& s = profiles_[profile].macros[slot];
    s.owner = assembly_[2];
    s.image = assembly_;
    if (s.owner == 0) s.image.Clear();
}

void KeyboardFirmware::Get(uint8_t (&r)[kReportSize]) {
    ++gets_;
    std::fill(std::begin(r), std::end(r), 0);
    r[0] = FeatureCommand::kReportId;
    if (answerParts_ == 0) return;
    // part counts up as answerParts_ counts down. With 4 parts left, bytes 0–6 go to r[1..7]; with
    // 1 left, bytes 21–27. Once none remain, Get returns only the report id.
    const size_t part = kAnswerParts - answerParts_--;
    std::copy_n(answer_.begin() + part * kPartSize, kPartSize, r + 1);
}

bool KeyboardFirmware::Set(std::span<const uint8_t> report) {
    // A report of any other size is refused without touching the firmware or its counters.
    if (report.size() != kReportSize) return false;
    uint8_t r[kReportSize];
    std::copy(report.begin(), report.end(), r);
    return Set(r);
}

bool KeyboardFirmware::Get(std::span<uint8_t> report) {
    if (report.size() != kReportSize) return false;
    uint8_t r[kReportSize];
    Get(r);
    std::copy(std::begin(r), std::end(r), report.begin());
    return true;
}

namespace {

constexpr std::string_view kStateHeader = "kbdconf-emulated-keyboard 1\n";

// The state's bytes in a fixed order; Visit is called with each field's bytes.
template <typename Firmware, typename Visit>
void VisitState(Firmware& f, int& active, size_t& assembled, size_t& answerParts, Visit visit) {
    // Narrowed to single bytes so that save and load share one layout; the values are written back
    // after visiting, which is how loading returns them.
    uint8_t a = static_cast<uint8_t>(active), asm8 = static_cast<uint8_t>(assembled),
            parts = static_cast<uint8_t>(answerParts);
    visit(&a, 1);
    for (int p = 0; p < kProfileCount; ++p) {
        auto& profile = f.profile(p);
        for (auto& m : profile.macros) {
            visit(&m.owner, 1);
            visit(m.image.bytes.data(), m.image.bytes.size());
        }
        for (auto& r : profile.remaps) {
            visit(&r.owner, 1);
            visit(&r.target, 1);
        }
    }
    visit(&asm8, 1);
    visit(&parts, 1);
    active = a;
    assembled = asm8;
    answerParts = parts;
}

}  // namespace

std::string KeyboardFirmware::SaveState() const {
    std::string text(kStateHeader);
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto put = [&](const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            // Each byte becomes two uppercase hex digits, high nibble first: 0x3C gives "3C".
            text += kHex[data[i] >> 4];
            text += kHex[data[i] & 15];
        }
    };
    // VisitState needs a non-const firmware; put only reads the bytes, and the counters go through
    // local copies.
    auto& self = const_cast<KeyboardFirmware&>(*this);
    int active = activeProfile_;
    size_t assembled = assembled_, parts = answerParts_;
    VisitState(self, active, assembled, parts, put);
    for (const LightingRecord& r : lighting_) put(r.bytes.data(), r.bytes.size());
    put(assembly_.bytes.data(), assembly_.bytes.size());
    put(answer_.data(), answer_.size());
    text += '\n';
    return text;
}

bool KeyboardFirmware::LoadState(std::string_view text) {
    // The header must match exactly, version number included.
    if (text.substr(0, kStateHeader.size()) != kStateHeader) return false;
    text.remove_prefix(kStateHeader.size());
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    // Only uppercase digits are accepted, matching SaveState; a lowercase letter rejects the whole
    // text.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Check the whole text before touching anything.
    for (char c : text)
        if (nibble(c) < 0) return false;
    // Decoded into a fresh firmware so that a rejected text leaves this one unchanged.
    KeyboardFirmware loaded;
    size_t pos = 0;
    bool ok = true;
    auto get = [&](uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            // An odd-length or short text runs out here and marks the load as failed.
            if (pos + 2 > text.size()) {
                ok = false;
                return;
            }
            data[i] = static_cast<uint8_t>(nibble(text[pos]) << 4 | nibble(text[pos + 1]));
            pos += 2;
        }
    };
    int active = 0;
    size_t assembled = 0, parts = 0;
    VisitState(loaded, active, assembled, parts, get);
    for (LightingRecord& r : loaded.lighting_) get(r.bytes.data(), r.bytes.size());
    get(loaded.assembly_.bytes.data(), loaded.assembly_.bytes.size());
    get(loaded.answer_.data(), loaded.answer_.size());
    // The text must hold exactly the bytes the layout needs, and each counter must be one Set
    // could leave: assembled_ a multiple of 6 no larger than a full image, at most 4 answer parts.
    if (!ok || pos != text.size() || active < 0 || active >= kProfileCount || assembled > KeyAssignment::kSize ||
        assembled % kPayload != 0 || parts > kAnswerParts)
        return false;
    loaded.activeProfile_ = active;
    loaded.assembled_ = assembled;
    loaded.answerParts_ = parts;
    // The counters are not part of the text, so they carry over from before the load.
    loaded.sets_ = sets_;
    loaded.gets_ = gets_;
    *this = loaded;
    return true;
}
