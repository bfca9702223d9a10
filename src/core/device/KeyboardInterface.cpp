/*
 * Turns the backend's enumeration into keyboards. It keeps the interfaces whose path matches the
 * identity, groups them by serial number or physical device, and lets a device name choose among
 * the keyboards. FindKeyboardInterface chains both steps for a single lookup.
 */
#include "device/KeyboardInterface.h"

#include <algorithm>
#include <set>

#include "device/HidPath.h"

namespace {
// The HID device interface class, written as the diagnostic lines have always shown it.
constexpr const char* kHidClassGuidText = "4d1e55b2-f16f-11cf-88cb001111000030";

// A serial number outranks the device folder. Two interfaces with no serial and an empty device
// both get "device:" and so land in one keyboard.
std::string GroupKey(const HidInterfaceInfo& info) {
    if (!info.serial.empty()) return "serial:" + info.serial;
    return "device:" + info.device;
}
}  // namespace

std::vector<FoundKeyboard> FindKeyboards(HidBackend& backend, const DeviceIdentity& identity,
                                         std::ostream& diagnostics) {
    diagnostics << "got classs: guid={" << kHidClassGuidText << "}\n";
    std::vector<FoundKeyboard> keyboards;
    std::vector<std::string> keys;
    std::vector<std::set<std::string>> devices;
    int index = 0;
    // keys, devices and keyboards are parallel: index k in each belongs to the same keyboard, in
    // order of first appearance.
    for (HidInterfaceInfo& info : backend.Enumerate()) {
        diagnostics << "enum interface: guid={" << kHidClassGuidText << "} index=" << index++
                    << "\n";
        const std::optional<HidInterfaceId> id = ParseHidPath(info.pathText);
        // Paths that do not parse, or do not match the identity, are skipped. They still count in
        // the diagnostic index.
        if (!id || !IdentityMatches(identity, *id)) continue;
        const std::string key = GroupKey(info);
        const auto at = std::find(keys.begin(), keys.end(), key);
        const size_t k = static_cast<size_t>(at - keys.begin());
        if (at == keys.end()) {
            keys.push_back(key);
            devices.emplace_back();
            keyboards.push_back({info.serial, {}, 1});
        }
        // Nodes are no measure: one keyboard has several.
        if (!info.device.empty()) devices[k].insert(info.device);
        // The count is the number of distinct device folders under the key, at least 1 when no
        // folder is known. Two units sharing one serial give 2.
        keyboards[k].devices = std::max(1, static_cast<int>(devices[k].size()));
        // Appending keeps enumeration order, so chosen() returns the last matching interface.
        keyboards[k].interfaces.push_back(std::move(info));
    }
    diagnostics.flush();
    return keyboards;
}

const FoundKeyboard* ChooseKeyboard(const std::vector<FoundKeyboard>& keyboards,
                                    const std::string& device) {
    if (device.empty()) return keyboards.empty() ? nullptr : &keyboards.front();
    // Serial numbers are tried across all keyboards before any node or path text is compared.
    for (const FoundKeyboard& k : keyboards)
        if (k.serial == device) return &k;
    for (const FoundKeyboard& k : keyboards)
        for (const HidInterfaceInfo& i : k.interfaces)
            if (i.openPath == device || i.pathText == device) return &k;
    return nullptr;
}

std::optional<HidInterfaceInfo> FindKeyboardInterface(HidBackend& backend,
                                                      const DeviceIdentity& identity,
                                                      std::ostream& diagnostics,
                                                      const std::string& device) {
    const std::vector<FoundKeyboard> keyboards = FindKeyboards(backend, identity, diagnostics);
    const FoundKeyboard* k = ChooseKeyboard(keyboards, device);
    if (!k) return std::nullopt;
    return k->chosen();
}
