#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/DeviceIdentity.h"

// What an interface's path text says about it (Windows form, "hid#vid_XXXX&pid_XXXX[&mi_XX][&colXX]").
struct HidInterfaceId {
    int32_t vid = 0;
    int32_t pid = 0;
    int32_t interface = -1;   // -1 when the path has no "&mi_"
    int32_t collection = -1;  // -1 when the path has no "&col"
};

// The interface part of the path text, as ParseHidPath reads it back: "hid#vid_%04x&pid_%04x", then
// "&mi_%02x" unless interface is negative, then "&col%02x" unless collection is negative. Each
// number keeps only as many low bits as its digits hold.
std::string FormatHidInterface(const HidInterfaceId& id);
// A whole device path as Windows gives it: "\\?\" + FormatHidInterface(id) + "#" + instance.
std::string FormatHidPath(const HidInterfaceId& id, std::string_view instance);

// Searches the path for the first occurrence of the pattern (case-sensitive). Nothing when absent.
std::optional<HidInterfaceId> ParseHidPath(std::string_view path);

// vid/pid: wanted 0 or negative matches any; interface/subdevice: wanted negative matches any.
bool IdentityMatches(const DeviceIdentity& wanted, const HidInterfaceId& found);
