/*
 * Joins several backends as numbered units. Enumerate prefixes each unit's open paths with
 * "unitN:", appends "@unitN" to its path texts and names the unit as the device; OpenPath matches
 * that prefix, strips it and routes the rest to the unit.
 */
#include "emulator/EmulatedKeyboardRack.h"

#include <cerrno>

namespace {
// Index 0 becomes "unit1".
std::string UnitName(size_t index) { return "unit" + std::to_string(index + 1); }
}  // namespace

HidBackend& EmulatedKeyboardRack::Add(std::unique_ptr<HidBackend> keyboard) {
    units_.push_back(std::move(keyboard));
    return *units_.back();
}

std::vector<HidInterfaceInfo> EmulatedKeyboardRack::Enumerate() {
    std::vector<HidInterfaceInfo> all;
    for (size_t u = 0; u < units_.size(); ++u) {
        const std::string unit = UnitName(u);
        for (HidInterfaceInfo& info : units_[u]->Enumerate()) {
            info.openPath = unit + ":" + info.openPath;
            info.pathText += "@" + unit;  // path texts name their node after '#'; keep them apart
            info.device = unit;
            all.push_back(std::move(info));
        }
    }
    return all;
}

std::unique_ptr<HidHandle> EmulatedKeyboardRack::OpenPath(const std::string& openPath) {
    for (size_t u = 0; u < units_.size(); ++u) {
        const std::string prefix = UnitName(u) + ":";
        // The colon in the prefix keeps "unit1:" from matching a path of "unit10:".
        if (!openPath.starts_with(prefix)) continue;
        std::unique_ptr<HidHandle> handle = units_[u]->OpenPath(openPath.substr(prefix.size()));
        // A failed open reports the unit's own errno; a path naming no unit gives ENOENT.
        lastOpenErrno_ = handle ? 0 : units_[u]->LastOpenErrno();
        return handle;
    }
    lastOpenErrno_ = ENOENT;
    return nullptr;
}
