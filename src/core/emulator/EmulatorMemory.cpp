/*
 * Turns the firmware's memory and pending state into the line text described in the header, and
 * back. Serialize writes bytes as two hexadecimal digits, except the active profile, which is
 * decimal. Restore resets to factory settings and hands each line to ReadLine, which applies its
 * numbers only when their count and ranges fit, so a bad line leaves that item at factory state.
 * Load and Save move the text through a size-bounded read and an atomic write.
 */
#include "emulator/EmulatorMemory.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/BoundedFileRead.h"

namespace {

constexpr std::string_view kHeader = "kbdconf-emulator-state 1";

// Writes a space, then two uppercase digits: 0x3C becomes " 3C".
void AppendHex(std::string& out, uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
}

// The line's words after the first, as numbers of the given base; false when one is not.
bool Numbers(std::string_view rest, int base, std::vector<int>& out) {
    const char* p = rest.data();
    const char* end = p + rest.size();
    // Spaces are skipped one at a time, and every other run is read as a number in the base, so "
    // 39 E0" in base 16 gives 57 and 224. A word that is not a number, or a value above 255 such
    // as "1A2" (418), makes the whole line invalid.
    while (p != end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int v = 0;
        const auto [q, ec] = std::from_chars(p, end, v, base);
        if (ec != std::errc() || v < 0 || v > 255) return false;
        out.push_back(v);
        p = q;
    }
    return true;
}

void ReadLine(std::string_view line, KeyboardFirmware& f) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view word = line.substr(0, space);
    std::vector<int> n;
    // Only the profile line is decimal; every other line's numbers are hexadecimal.
    if (!Numbers(line.substr(space + 1), word == "profile" ? 10 : 16, n)) return;
    // validSlot reads n[0] and n[1], so it runs only after a size check has shown they exist;
    // profile and slot are 1-based.
    const auto validSlot = [&] {
        return n[0] >= 1 && n[0] <= kProfileCount && n[1] >= 1 && n[1] <= kSlotCount;
    };
    if (word == "profile" && n.size() == 1 && n[0] >= 1 && n[0] <= kProfileCount) {
        f.setActiveProfile(n[0] - 1);
    } else if (word == "lighting" && n.size() == 6 && n[0] < kLedModeCount) {
        for (size_t i = 0; i < 5; ++i) f.lighting(n[0])[i] = static_cast<uint8_t>(n[1 + i]);
    } else if (word == "remap" && n.size() == 4 && validSlot()) {
        KeyboardFirmware::RemapSlot& s = f.profile(n[0] - 1).remaps[static_cast<size_t>(n[1] - 1)];
        s.owner = static_cast<uint8_t>(n[2]);
        s.target = s.owner ? static_cast<uint8_t>(n[3]) : 0;
    } else if (word == "answer" && n.size() == 1 + 28) {
        KeyboardFirmware::Pending p = f.pending();
        p.answerParts = static_cast<size_t>(n[0]);
        for (size_t i = 0; i < 28; ++i) p.answer[i] = static_cast<uint8_t>(n[1 + i]);
        f.setPending(p);
    } else if (word == "image" && n.size() == 1 + KeyAssignment::kSize) {
        KeyboardFirmware::Pending p = f.pending();
        p.imageBytes = static_cast<size_t>(n[0]);
        for (size_t i = 0; i < KeyAssignment::kSize; ++i)
            p.image[i] = static_cast<uint8_t>(n[1 + i]);
        f.setPending(p);
    } else if (word == "macro" && n.size() == 3 + KeyAssignment::kSize && validSlot()) {
        KeyboardFirmware::MacroSlot& s = f.profile(n[0] - 1).macros[static_cast<size_t>(n[1] - 1)];
        s.owner = static_cast<uint8_t>(n[2]);
        for (size_t i = 0; i < KeyAssignment::kSize; ++i)
            s.image[i] = s.owner ? static_cast<uint8_t>(n[3 + i]) : 0;
    }
}

}  // namespace

// Free slots and empty pending parts are not written; Restore's reset supplies them. Profile and
// slot numbers are written 1-based in hex, so slot 12 appears as "0C", which ReadLine reads back
// in base 16.
std::string EmulatorMemory::Serialize(const KeyboardFirmware& f) {
    std::string out(kHeader);
    out += "\nprofile " + std::to_string(f.activeProfile() + 1) + '\n';
    for (int mode = 0; mode < kLedModeCount; ++mode) {
        out += "lighting";
        AppendHex(out, static_cast<uint8_t>(mode));
        for (uint8_t b : f.lighting(mode).bytes) AppendHex(out, b);
        out += '\n';
    }
    for (int p = 0; p < kProfileCount; ++p) {
        const KeyboardFirmware::Profile& profile = f.profile(p);
        for (int s = 0; s < kSlotCount; ++s) {
            const KeyboardFirmware::RemapSlot& r = profile.remaps[static_cast<size_t>(s)];
            if (r.owner == 0) continue;
            out += "remap";
            for (int v : {p + 1, s + 1, int{r.owner}, int{r.target}})
                AppendHex(out, static_cast<uint8_t>(v));
            out += '\n';
        }
        for (int s = 0; s < kSlotCount; ++s) {
            const KeyboardFirmware::MacroSlot& m = profile.macros[static_cast<size_t>(s)];
            if (m.owner == 0) continue;
            out += "macro";
            for (int v : {p + 1, s + 1, int{m.owner}}) AppendHex(out, static_cast<uint8_t>(v));
            for (uint8_t b : m.image.bytes) AppendHex(out, b);
            out += '\n';
        }
    }
    const KeyboardFirmware::Pending pending = f.pending();
    if (pending.answerParts > 0) {
        out += "answer";
        AppendHex(out, static_cast<uint8_t>(pending.answerParts));
        for (uint8_t b : pending.answer) AppendHex(out, b);
        out += '\n';
    }
    if (pending.imageBytes > 0) {
        out += "image";
        AppendHex(out, static_cast<uint8_t>(pending.imageBytes));
        for (uint8_t b : pending.image.bytes) AppendHex(out, b);
        out += '\n';
    }
    return out;
}

void EmulatorMemory::Restore(std::string_view text, KeyboardFirmware& f) {
    // Resetting first means a missing or rejected line leaves that item at factory state; text
    // without the header ends at factory settings with nothing pending.
    f.ForgetMemory();
    f.setPending({});
    if (text.substr(0, kHeader.size()) != kHeader) return;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        ReadLine(text.substr(0, eol), f);
        // The last line may end without a newline, and a later line for the same item overwrites
        // an earlier one.
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
}

std::string EmulatorMemory::PathFromEnvironment() {
    const char* path = std::getenv(kEnvironmentVariable);
    return path ? path : "";
}

void EmulatorMemory::Load(const std::string& path, KeyboardFirmware& firmware) {
    std::string text;
    // Any read result but Ok leaves the firmware as it was, so a missing or oversized file keeps
    // the state already held rather than resetting it.
    if (ReadFileBounded(path, kMaxFileBytes, text) == FileReadResult::Ok) Restore(text, firmware);
}

bool EmulatorMemory::Save(const std::string& path, const KeyboardFirmware& firmware) {
    return WriteFileAtomically(path, Serialize(firmware), FileRole::Own);
}
