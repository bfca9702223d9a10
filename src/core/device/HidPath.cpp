/*
 * Formats and parses Windows-form HID path text. Backends that have no such path build one with
 * these functions, so ParseHidPath and IdentityMatches can work on every platform.
 */
#include "device/HidPath.h"

#include <cstdio>
#include <regex>
#include <string>

#include "base/NumberText.h"

std::string FormatHidInterface(const HidInterfaceId& id) {
    char text[48];
    // n counts the characters written so far, so each optional part is appended after it. Example:
    // vid 0x1A2C, pid 0x9C01, interface 1, collection 2 give "hid#vid_1a2c&pid_9c01&mi_01&col02",
    // well inside the 48-byte buffer.
    int n = std::snprintf(text, sizeof text, "hid#vid_%04x&pid_%04x",
                          static_cast<unsigned>(id.vid) & 0xFFFF,
                          static_cast<unsigned>(id.pid) & 0xFFFF);
    if (id.interface >= 0)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "&mi_%02x",
                           static_cast<unsigned>(id.interface) & 0xFF);
    if (id.collection >= 0)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "&col%02x",
                      static_cast<unsigned>(id.collection) & 0xFF);
    return text;
}

std::string FormatHidPath(const HidInterfaceId& id, std::string_view instance) {
    return "\\\\?\\" + FormatHidInterface(id) + "#" + std::string(instance);
}

std::optional<HidInterfaceId> ParseHidPath(std::string_view path) {
    // Compiled per call on purpose: enumeration is rare and this keeps no state between calls.
    static const char* const kPattern =
        "hid#vid_([0-9A-Za-z]{4})&pid_([0-9A-Za-z]{4})(?:&mi_([0-9A-Za-z]{2}))?(?:&col([0-9A-Za-z]{"
        "2}))?";
    // The pattern is case-sensitive, so only lower-case "hid#vid_" and "&mi_"/"&col" are found.
    // The digit groups accept any letters, not only hex.
    const std::regex re(kPattern, std::regex::ECMAScript);
    std::match_results<std::string_view::const_iterator> m;
    // regex_search finds the pattern anywhere in the text, so a prefix such as "\\?\" and the
    // "#instance" tail are ignored.
    if (!std::regex_search(path.begin(), path.end(), m, re)) return std::nullopt;
    HidInterfaceId id;
    id.vid = ParseHex32(std::string_view(&*m[1].first, m[1].length()));
    id.pid = ParseHex32(std::string_view(&*m[2].first, m[2].length()));
    // Absent optional groups leave interface and collection at -1.
    if (m[3].matched) id.interface = ParseHex32(std::string_view(&*m[3].first, m[3].length()));
    if (m[4].matched) id.collection = ParseHex32(std::string_view(&*m[4].first, m[4].length()));
    return id;
}

bool IdentityMatches(const DeviceIdentity& wanted, const HidInterfaceId& found) {
    // Wanted fields that are unset match anything. For example, wanted vid 0x1A2C, pid 0,
    // interface -1 matches every interface of vendor 0x1A2C. Note that subdevice is compared with
    // the path's collection.
    return (wanted.vid <= 0 || wanted.vid == found.vid) &&
           (wanted.pid <= 0 || wanted.pid == found.pid) &&
           (wanted.interface < 0 || wanted.interface == found.interface) &&
           (wanted.subdevice < 0 || wanted.subdevice == found.collection);
}
