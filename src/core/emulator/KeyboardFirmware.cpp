/*
 * Models how the firmware reacts to 8-byte feature reports. Set dispatches on the command byte to
 * change the active profile, remap slots or lighting, to build a slot image six bytes at a time,
 * or to prepare the read-back answer, which Get hands out seven bytes at a time. Two counters
 * record changes to memory and to pending state, so a holder can tell when to save; pending() and
 * setPending() carry the answer and a partial image between processes.
 */
#include "emulator/KeyboardFirmware.h"

#include <algorithm>

#include "protocol/FeatureReport.h"

namespace {
// A get carries seven data bytes after the report ID, so the 28-byte answer takes four parts. A
// set carries six payload bytes after the ID and command byte, so a 168-byte image takes 28
// reports.
constexpr size_t kPartSize = 7;
constexpr size_t kAnswerParts = 4;
constexpr size_t kPayload = 6;
}  // namespace

KeyboardFirmware::KeyboardFirmware() { FactoryReset(); }

void KeyboardFirmware::FactoryReset() {
    activeProfile_ = 0;
    profiles_ = {};
    lighting_ = InitialLightingModes();
    ++memoryChanges_;
    assembled_ = 0;
    answerParts_ = 0;
    ++pendingChanges_;
}

KeyboardFirmware::Pending KeyboardFirmware::pending() const {
    Pending p;
    p.answer = answer_;
    p.answerParts = answerParts_;
    p.image = assembly_;
    p.imageBytes = assembled_;
    return p;
}

void KeyboardFirmware::setPending(const Pending& p) {
    // Example: answerParts 5 drops the answer. imageBytes 30 is kept, while 31 is dropped, and so
    // is 168, because a full image would already have been stored. This keeps assembled_ a
    // multiple of six below the image size, which the continuation copy needs to stay inside the
    // buffer.
    const bool answerValid = p.answerParts <= kAnswerParts;
    answer_ = answerValid ? p.answer : decltype(answer_){};
    answerParts_ = answerValid ? p.answerParts : 0;
    const bool imageValid = p.imageBytes % kPayload == 0 && p.imageBytes < KeyAssignment::kSize;
    assembly_ = imageValid ? p.image : KeyAssignment{};
    assembled_ = imageValid ? p.imageBytes : 0;
    ++pendingChanges_;
}

void KeyboardFirmware::ForgetMemory() {
    activeProfile_ = 0;
    profiles_ = {};
    lighting_ = InitialLightingModes();
    ++memoryChanges_;
}

bool KeyboardFirmware::Set(const uint8_t (&r)[kReportSize]) {
    if (r[0] != FeatureCommand::kReportId) return false;
    // sets_ counts every accepted set, including unknown commands and payloads that change
    // nothing.
    ++sets_;
    const uint8_t* payload = r + 2;
    switch (r[1]) {
        case FeatureCommand::kReadKeySlots: {
            if (payload[0] != 0x01) break;
            const Profile& p = profiles_[activeProfile_];
            // With 12 slots the layout is: byte 0 zero, macro owners at 1-12, byte 13 zero, remap
            // owners at 14-25, bytes 26-27 zero.
            answer_.fill(0);
            for (int i = 0; i < kSlotCount; ++i) {
                answer_[1 + i] = p.macros[i].owner;
                answer_[14 + i] = p.remaps[i].owner;
            }
            answerParts_ = kAnswerParts;
            ++pendingChanges_;
            break;
        }
        case FeatureCommand::kSelectProfile:
            if (payload[0] >= 1 && payload[0] <= kProfileCount) {
                activeProfile_ = payload[0] - 1;
                ++memoryChanges_;
            }
            break;
        case FeatureCommand::kWriteRemapSlot: {
            // payload[3] and payload[5] are not checked.
            const int profile = payload[0] - 1, slot = payload[1] - 1;
            if (profile < 0 || profile >= kProfileCount || slot < 0 || slot >= kSlotCount) break;
            RemapSlot& s = profiles_[profile].remaps[slot];
            s.owner = payload[2];
            s.target = s.owner == 0 ? 0 : payload[4];
            ++memoryChanges_;
            break;
        }
        case FeatureCommand::kWriteMacroSlot:
            // The first six image bytes carry profile, slot and owner in bytes 0-2, which
            // StoreImage reads.
            assembly_.Clear();
            std::copy_n(payload, kPayload, assembly_.bytes.begin());
            assembled_ = kPayload;
            ++pendingChanges_;
            break;
        case FeatureCommand::kContinuation:
            // A continuation with no image started is ignored.
            if (assembled_ == 0) break;
            std::copy_n(payload, kPayload, assembly_.bytes.begin() + assembled_);
            assembled_ += kPayload;
            ++pendingChanges_;
            if (assembled_ == KeyAssignment::kSize) StoreImage();
            break;
        case FeatureCommand::kSetLighting:
            if (payload[0] >= kLedModeCount) break;
            std::copy_n(payload + 1, 5, lighting_[payload[0]].bytes.begin());
            ++memoryChanges_;
            break;
        case FeatureCommand::kFactoryReset:
            if (payload[0] == FeatureCommand::kFactoryResetMagic) FactoryReset();
            break;
        default: break;
    }
    return true;
}

void KeyboardFirmware::StoreImage() {
    // assembled_ is cleared before the check, so an image naming an invalid profile or slot still
    // ends the assembly and is dropped.
    assembled_ = 0;
    const int profile = assembly_[0] - 1, slot = assembly_[1] - 1;
    if (profile < 0 || profile >= kProfileCount || slot < 0 || slot >= kSlotCount) return;
    MacroSlot& s = profiles_[profile].macros[slot];
    ++memoryChanges_;
    s.owner = assembly_[2];
    s.image = assembly_;
    if (s.owner == 0) s.image.Clear();
}

void KeyboardFirmware::Get(uint8_t (&r)[kReportSize]) {
    ++gets_;
    std::fill(std::begin(r), std::end(r), 0);
    r[0] = FeatureCommand::kReportId;
    // A get with nothing pending still returns the report ID and zeros and counts in gets_, but
    // changes no pending state.
    if (answerParts_ == 0) return;
    ++pendingChanges_;
    // The part index comes from the count before the decrement: 4 remaining gives part 0 (bytes
    // 0-6), 1 remaining gives part 3 (bytes 21-27).
    const size_t part = kAnswerParts - answerParts_--;
    std::copy_n(answer_.begin() + part * kPartSize, kPartSize, r + 1);
}

bool KeyboardFirmware::Set(std::span<const uint8_t> report) {
    if (report.size() != kReportSize) return false;
    uint8_t r[kReportSize];
    // Copies into a fixed array to reuse the array overload.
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
