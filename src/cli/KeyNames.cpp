/*
 * Turns the key text of the command line into a HID usage code, and a code back into text.
 * ParseKeyName folds the text and then tries three sources in turn: the key code table's names,
 * the fixed alias table, and finally a number read by ParseNumberInRange. KeyDisplayName goes the
 * other way and falls back to hexadecimal for a code the table does not name.
 */
#include "KeyNames.h"

#include <cstdio>

#include "base/KeyCodeTable.h"

namespace {

// Lower case, spaces and underscores dropped.
std::string Folded(std::string_view text) {
    // Unlike FoldedName in NameMatch, hyphens are kept here. Bytes outside A-Z, including
    // non-ASCII ones, pass through unchanged.
    std::string s;
    for (char c : text) {
        if (c == ' ' || c == '_') continue;
        s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return s;
}

struct Alias {
    const char* name;
    uint8_t usage;
};

// These are compared with text that is already folded, so an entry only ever matches if it is
// lower case with no spaces or underscores. They are consulted after the table's names, so a table
// name always wins over an alias.
constexpr Alias kAliases[] = {
    {"escape", 0x29},    {"space", 0x2C},  {"spc", 0x2C},    {"return", 0x28},
    {"ret", 0x28},       {"bksp", 0x2A},   {"del", 0x4C},    {"ins", 0x49},
    {"pgup", 0x4B},      {"pgdn", 0x4E},   {"pagedn", 0x4E}, {"prtsc", 0x46},
    {"print", 0x46},     {"caps", 0x39},   {"grave", 0x35},  {"`", 0x35},
    {"tilde", 0x35},     {"minus", 0x2D},  {"equal", 0x2E},  {"backslash", 0x31},
    {"semicolon", 0x33}, {"'", 0x34},      {"quote", 0x34},  {"apostrophe", 0x34},
    {"comma", 0x36},     {"period", 0x37}, {"dot", 0x37},    {"slash", 0x38},
    {"menu", 0x65},      {"lshift", 0xE1}, {"rshift", 0xE5}, {"lctrl", 0xE0},
    {"rctrl", 0xE4},     {"lalt", 0xE2},   {"ralt", 0xE6},   {"lwin", 0xE3},
    {"rwin", 0xE7},      {"up", 0x52},     {"down", 0x51},   {"left", 0x50},
    {"right", 0x4F},     {"scrlk", 0x47},  {"numlk", 0x53},  {"pause", 0x48},
};

}  // namespace

std::optional<int> ParseNumberInRange(std::string_view text, int min, int max) {
    int base = 10;
    // The prefix needs at least one character after it. "0x" alone stays base 10 and then fails on
    // the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // The nine-digit cap bounds the value before the range check: at most 999999999 in decimal or
    // 16^9-1 in hexadecimal. A sign is never accepted, so "-1" fails on the '-'.
    if (text.empty() || text.size() > 9) return std::nullopt;
    long value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + d;
    }
    // For example, "0x1F" with range 1-255 accumulates 1*16+15 = 31, which is in range and
    // returned.
    if (value < min || value > max) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<uint8_t> ParseKeyName(std::string_view text) {
    const std::string wanted = Folded(text);
    if (wanted.empty()) return std::nullopt;
    // The first table entry whose folded name equals the folded text is taken, in the table's
    // order.
    for (const KeyCodeEntry& e : KeyCodeTable)
        if (Folded(e.name) == wanted) return e.usage();
    for (const Alias& a : kAliases)
        if (wanted == a.name) return a.usage;
    // A lone digit is the key of that digit; longer numbers are HID usages.
    if (wanted.size() > 1 || wanted[0] < '0' || wanted[0] > '9')
        if (std::optional<int> n = ParseNumberInRange(wanted, 1, 255))
            return static_cast<uint8_t>(*n);
    return std::nullopt;
}

std::string KeyDisplayName(uint8_t code) {
    // %02X prints two upper-case hex digits, so an unnamed code 10 would appear as "0x0A". Eight
    // bytes hold "0xFF" and its terminator.
    if (const char* name = NameForUsage(code)) return name;
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", code);
    return buf;
}
